; A name held in many scopes, as a loop's variable is, is read from the
; innermost scope that holds it: the iteration's own entry ahead of a label
; defined after it, an enclosing iteration's from a nested loop, an inner
; loop's that hides it, and the root's once every loop has ended. The
; operators the integer walk computes directly give the bytes the
; calculator gives at the edges of 64 bits.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: od -An -tx1 -v code.bin | FileCheck %s
; CHECK:      01 10 07 00 01 11 07 01 01 00 02 20 07 00 02 21
; CHECK-NEXT: 07 01 02 0a 64 00 ff 12 02 02 34 12
; CHECK-EMPTY:

        org &2000
.start
i = 100                       ; a root symbol named like the loops' variable
        for i, 1, 2
.here     equb i              ; the iteration's own i, ahead of its label
          for j, 0, 1
            equb i * 16 + j   ; i from the enclosing iteration, j its own
            for i, 7, 7 : equb i, j : next   ; an inner i hides the outer
            equb i            ; the outer i again
          next
          equb here - start
        next
        equb i                ; the root's i
        equb -9223372036854775807 - 1, lo(-1), hi(&1234), (1 << 62) >> 61, -(3 - 5), <&1234, >&1234
.end
        save "code.bin", start, end
