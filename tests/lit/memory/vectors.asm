; The 6502's NMI, reset and IRQ vectors fill the last six bytes of memory:
; the table assembles, the counters stand at &10000 after it, and a save up
; to P% writes exactly those six bytes. The table is written once with equw
; and, after a clear, once more with equb low/high pairs, to the same bytes.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: FileCheck %s --match-full-lines < out.txt
; RUN: printf '\004\200\000\200\005\200' > want
; RUN: cmp vectors.bin want
; RUN: cmp whole.bin want
; RUN: cmp pairs.bin want
; RUN: printf '$.vectors.bin 00FFFA 00FFFA 000006' > want.inf
; RUN: cmp vectors.bin.inf want.inf

; CHECK: 65536 65536 65536
; CHECK-NEXT: 65536 65536

        org &8000
.reset  sei
        jmp reset
.nmi    rti
.irq    rti

        org &fffa
.vectors
        equw nmi, reset, irq
.top                             ; just past the last cell
        print top, " ", P%, " ", @
        save "vectors.bin", &fffa, P%
        save "whole.bin", vectors, &10000

        clear &fffa, &10000
        org &fffa
        equb lo(nmi), hi(nmi), lo(reset), hi(reset), lo(irq), hi(irq)
.top_pairs
        print top_pairs, " ", P%
        save "pairs.bin", &fffa, P%
