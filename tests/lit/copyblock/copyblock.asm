; copyblock copies cells of the image of the code so far as data bytes to
; its destination; unwritten cells copy the canvas, the counters stay, and
; bytes emitted later are not copied.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: printf '\001\002\003\147\147\001\002\003\147\147\375' > want
; RUN: cmp code.bin want
; RUN: printf '\001' > want
; RUN: cmp top.bin want

        canvas &67
        org &2000
.start
        equb 1, 2, 3
        copyblock &2000, &2005, &2005        ; &2003 and &2004 are unwritten
.after                                ; LPC as before the copy
        assert after = &2003
        org &200a
        equb &fd
        copyblock &2000, &2000, &10000        ; empty: any destination up to &10000
        copyblock &2000, &2001, &ffff         ; one byte fits at &ffff
        copyblock 2.9, 2.9, 0                 ; truncated: empty
        save "code.bin", &2000, &200b
        save "top.bin", &ffff, &10000
