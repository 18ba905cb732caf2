; incbin of a file far larger than the address space: a slice that fits is
; read alone, and a slice that cannot fit is refused by the logical program
; counter check before any byte is read.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: truncate -s 100G huge.bin && printf 'tail' >> huge.bin
; RUN: %vorel -D CASE=0 %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: printf '\0\0tail' > want
; RUN: cmp code.bin want
; RUN: %errcases %s 1

        org &2000
.start
        incbin "huge.bin", 107374182398           ; the last six bytes
.end
        save "code.bin", start, end

if CASE = 1
; C1: *** error in pass 1: file {{.*}}large-file.asm, line [[@LINE+1]]: logical PC out of bounds (check 'org' directive)
        incbin "huge.bin"
endif
