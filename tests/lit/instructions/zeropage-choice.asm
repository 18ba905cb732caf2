; The zero-page or absolute choice from an operand's pass-1 value, reduced
; to 16 bits first: the edges of 255 and 256, values that wrap into the zero
; page, integers beyond 64 bits, doubles, and operands not yet defined
; (absolute, except for the stores that have no absolute twin).
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel %s > out.txt 2> err.txt
; RUN: FileCheck %s --input-file=err.txt --match-full-lines --implicit-check-not={{.}}
; RUN: od -An -tx1 -v code.bin | FileCheck %s --check-prefix=BYTES
; BYTES:      a5 ff ad 00 01 a5 00 a5 05 a5 12 a5 07 a5 ff ad
; BYTES-NEXT: 00 01 a5 00 ad 10 00 96 10
; BYTES-EMPTY:

        org &2000
.start
        lda 255                       ; a5 ff
        lda 256                       ; ad 00 01
        lda 65536                     ; wraps to 0: a5 00
        lda -65536 + 5                ; a5 05
        lda &12 + (1 << 40)           ; a5 12
        lda 18446744073709551623      ; 2^64 + 7: a5 07
        lda 255.9                     ; truncated: a5 ff
        lda 256.0                     ; ad 00 01
        lda -0.5                      ; truncated toward zero: a5 00
; CHECK: *** warning in pass 2: file {{.*}}zeropage-choice.asm, line [[@LINE+1]]: instruction 'lda' can be assembled 1 byte shorter in zeropage addressing mode
        lda fwd                       ; ad 10 00
        stx fwd,y                     ; 96 10
.end
        save "code.bin", start, end
fwd = &10
