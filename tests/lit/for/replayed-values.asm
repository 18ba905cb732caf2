; Pass 1 records the values of data bytes and zero-page operands it can
; compute, and pass 2 checks them again, on every iteration of a loop whose
; body lines are replayed: integers at the edges of the small values pooled
; by index and of 64 bits, the same integer recorded once through a double,
; texts and names not defined yet (which fall back to the general path), and
; operands that cross the zero-page edge from one iteration to the next.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: od -An -tx1 -v code.bin | FileCheck %s --match-full-lines

; CHECK:      fe fd fe fd 42 7e ff fe ff fe 42 7f 00 ff 00 ff
; CHECK-NEXT: 42 80 01 00 01 00 42 81 00 00 ff 00 a5 fe bd fe
; CHECK-NEXT: ff ad 80 01 a5 ff bd ff ff ad 81 01 ad 00 01 b5
; CHECK-NEXT: 00 ad 82 01 ad 01 01 b5 01 ad 83 01
; CHECK-EMPTY:

big = &7FFFFFFFFFFFFFFF
        org &2000
.start
        for i, -2, 1
          equb i, i - 1024 + 1023, i + 1024, i + 1023.9, "B", fwd + i
        next
        for i, 0, 1
          equb big * i, -big * i - i
        next
        for i, 254, 257
          lda i : lda i - 256, x : lda &100 + fwd + i - 254
        next
.end
        save "code.bin", start, end
fwd = &80
