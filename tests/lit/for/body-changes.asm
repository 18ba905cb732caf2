; A loop parses its body again on every iteration, and what one iteration
; parses may differ from the last: a macro called from the second iteration
; on is spliced into the line and moves the statements after it, each
; iteration can include another file with a loop of its own at the same
; places, a conditional can take another branch, and loops of the same text
; run side by side. Every iteration's bytes come from its own text.
; RUN: rm -rf %t && mkdir -p %t && cd %t && cp -r %S/Inputs Inputs
; RUN: %vorel %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: od -An -tx1 -v code.bin | FileCheck --check-prefix=BYTES --match-full-lines %s

; BYTES:      10 20 ee ef 11 21 ee ef 12 22 01 02 03 06 00 01
; BYTES-NEXT: 00 01 04 05 04 05 f0 01 22 f3 00 02 a5 ff ad 00
; BYTES-NEXT: 01 b5 fe bd 00 01

        org &2000
.start
        macro pair : equb &EE, &EF : endmacro
        ; from i = 1 on, "equb &EE, &EF" takes the places of "i + &10, ..."
        for i, 0, 2 : if i : pair : endif : equb i + &10, i + &20 : next
        ; the same places in two files
        for i, 0, 1
          if i = 0 : include "Inputs/loop-a.asm" : else : include "Inputs/loop-b.asm" : endif
        next
        for i, 0, 1
          for j, 0, 1 : equb i * 4 + j : next
          for j, 0, 1 : equb i * 4 + j : next
        next
        for i, 0, 3
          if i = 1 : equb i : elif i = 2 : equb &22 : else : equb &F0 + i : endif
        next
        for i, 0, 1 : v = i * 2 : equb v : next
        ; the pass-1 value of each iteration picks zero page or absolute
        for i, 0, 1 : lda &FF + i : next
        for i, 0, 1 : lda &FE + i * 2, x : next
.end
        save "code.bin", start, end
