; A keyboard interrupt ends the run with "assembler interrupted by user" and
; status 1, also while the run waits to write: the write is cut short, in
; pass 1 on the standard output stream, in pass 2 on a FIFO that a save
; writes to.
; RUN: rm -rf %t && mkdir -p %t
; RUN: python3 %S/Inputs/interrupt.py pass1 %vorel %s %t | FileCheck --check-prefix=PASS1 %s
; RUN: rm -rf %t && mkdir -p %t
; RUN: python3 %S/Inputs/interrupt.py pass2 %vorel %s %t | FileCheck --check-prefix=PASS2 %s

; PASS1: status 1
; PASS1-NEXT: *** error in pass 1: assembler interrupted by user
; PASS2: status 1
; PASS2-NEXT: *** error in pass 2: assembler interrupted by user

if CASE = 1
        for i, 1, 100000 : include "empty.asm" : next
else
        org &2000
        nop
        save "block.bin", 0, &10000
        nop
        nop
endif
