; Integers at and beyond the edges of 64 bits give the same bytes however
; pass 2 computes them. Each operand is a forward reference, so pass 2 is
; the first to see its value, and stored expressions nest.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: od -An -tx1 -v code.bin | FileCheck %s
; CHECK:      ff 01 00 34 fe ff ff 01 00 00 00 34 12 ff ff ff
; CHECK-NEXT: ff 01 00 00 00 00 00 00 00 34 12 00 00 a9 fe ad
; CHECK-NEXT: ff ff 4c 34 12 a9 00
; CHECK-EMPTY:

        org &2000
.start
        equb big_pos, big_neg, min64, huge, neg_small
        equw big_pos, big_neg, min64, huge
        equd big_pos, big_neg, min64, huge
        lda #neg_small
        lda big_pos
        jmp huge
        lda #over
.end
        save "code.bin", start, end
big_pos = &7FFFFFFFFFFFFFFF     ; the largest 64-bit integer
big_neg = -big_pos              ; its negation, low byte 1
min64 = big_neg - 1             ; -2^63: no longer 64 bits in magnitude
huge = (1 << 64) + &1234        ; beyond 64 bits
neg_small = big_neg + big_pos - 2
over = big_pos + big_pos + 2    ; 2^64, by an overflowing sum
