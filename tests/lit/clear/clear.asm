; clear takes a range out of the code so far, so it can be assembled again:
; an instruction reaching across a bound leaves its outside bytes as data,
; included code can be cleared afterwards, and the counters stay.
; RUN: rm -rf %t && mkdir -p %t && cd %t && cp -r %S/Inputs Inputs
; RUN: %vorel -v %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: printf '\255\352\022\000\125\104\001\377' > want
; RUN: cmp code.bin want
; RUN: FileCheck %s --match-full-lines < out.txt

        org &2000
.start
        lda &1234
        clear &2001, &2002      ; its opcode and high byte stay, as data
        org &2001
        nop                     ; no longer overlaps
        org &2004
        include "Inputs/two.asm"
        clear &2004, &2005      ; included bytes can be cleared after the include
        org &2004
        equb &55 : clear 0, 0 : org &2006   ; an empty range changes nothing
        equb 1, 2 : clear &2007, &2008 : org &2007 : equb &ff   ; this line's own 2 goes
.after
        assert after = &2008
        clear &3000, &4000      ; nothing there
        save "code.bin", start, after
; The clear turned instruction bytes into data bytes:
; CHECK: Total bytes assembled: &0007 (7)
; CHECK-NEXT:   Code bytes: &0001 (1) 14.29%
; CHECK-NEXT:   Data bytes: &0006 (6) 85.71%
