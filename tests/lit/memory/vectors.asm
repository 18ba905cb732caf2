; The 6502's NMI, reset and IRQ vectors fill the last six bytes of memory:
; the table assembles, the counters stand at &10000 after it, and a save up
; to P% writes exactly those six bytes. The table is written once with equw
; and once with equb low/high pairs; both give the same file.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: printf '\004\200\000\200\005\200' > want
; RUN: printf '$.vectors.bin 00FFFA 00FFFA 000006' > want.inf
; RUN: %vorel -D PAIRS=0 %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: FileCheck %s --match-full-lines < out.txt
; RUN: cmp vectors.bin want
; RUN: cmp vectors.bin.inf want.inf
; RUN: cmp whole.bin want
; RUN: rm vectors.bin vectors.bin.inf whole.bin
; RUN: %vorel -D PAIRS=1 %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: FileCheck %s --match-full-lines < out.txt
; RUN: cmp vectors.bin want
; RUN: cmp vectors.bin.inf want.inf
; RUN: cmp whole.bin want

; CHECK: 65536 65536 65536

        org &8000
.reset  sei
        jmp reset
.nmi    rti
.irq    rti

        org &fffa
.vectors
if PAIRS
        equb lo(nmi), hi(nmi), lo(reset), hi(reset), lo(irq), hi(irq)
else
        equw nmi, reset, irq
endif
.top                             ; just past the last cell
        print top, " ", P%, " ", @
        save "vectors.bin", &fffa, P%
        save "whole.bin", vectors, &10000
