; A keyboard interrupt ends the run with "assembler interrupted by user" and
; status 1 at the next point where the run checks for it: the next source
; line in pass 1, the next record in pass 2.
; RUN: rm -rf %t && mkdir -p %t
; RUN: python3 %S/Inputs/interrupt.py pass1 %vorel %s %t | FileCheck --check-prefix=PASS1 %s
; RUN: rm -rf %t && mkdir -p %t
; RUN: python3 %S/Inputs/interrupt.py pass2 %vorel %s %t | FileCheck --check-prefix=PASS2 %s

; PASS1: status 1
; PASS1-NEXT: *** error in pass 1: assembler interrupted by user
; PASS2: status 1
; PASS2-NEXT: *** error in pass 2: assembler interrupted by user

        org &2000
        nop
        save "block.bin", 0, &10000
        nop
        nop
