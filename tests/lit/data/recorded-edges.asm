; Values that pass 1 already knows are recorded and compared again in pass 2,
; at and beyond the edges of 64 bits: the largest integer, -2^63 computed in
; 64 bits, and integers wider than 64 bits, each giving its low bytes.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: od -An -tx1 -v code.bin | FileCheck %s
; CHECK:      ff 00 01 ff ff ff ff 00 00 00 00 01 00 00 00 ad
; CHECK-NEXT: ff 7f
; CHECK-EMPTY:

big_pos = &7FFFFFFFFFFFFFFF
min64 = -&7FFFFFFFFFFFFFFF - 1
        org &2000
.start
        equb big_pos, min64, (1 << 64) + 1
        equd big_pos, min64, (1 << 64) + 1
        lda big_pos >> 48
.end
        save "code.bin", start, end
