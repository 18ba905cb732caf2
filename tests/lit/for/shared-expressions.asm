; Equal expressions assigned in many places are kept once: every assignment
; still keeps its own scope, so each name takes its own value, in pass 1 and
; in pass 2, and replacing one by its value leaves the others as they are.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: FileCheck %s --match-full-lines --strict-whitespace < out.txt
; RUN: od -An -tx1 code.bin | FileCheck %s --check-prefix=BYTES

; CHECK:vorel {{.*}}
; CHECK-NEXT:1 3 2
; CHECK-NEXT:1 2 8
; CHECK-NEXT:2 5 4
; CHECK-NEXT:2 4 8
; CHECK-NEXT:3 7 6
; CHECK-NEXT:3 6 8
; CHECK-NEXT:8 8 9
; CHECK-NOT:{{.}}
; BYTES: 02 03 04 05 06 07 08 08
        org &2000
.start
        for i, 1, 3
          x = i * 2           ; the same tokens in every iteration
          { x = i * 2 + 1 : y = i * 2 : print i, " ", x, " ", y }
          equb x, x + 1
          print i, " ", x, " ", end - start
        next
        a = end - start      ; equal, in the same scope
        b = end - start
        c = end - start + 1
        equb a, b
        print a, " ", b, " ", c
.end
        save "code.bin", start, end
