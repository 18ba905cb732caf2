; The hint for an absolute operand that fits the zero-page form: only for
; the three absolute modes with a zero-page twin, never with "!", and the
; instruction keeps its three bytes.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel %s > out.txt 2> err.txt
; RUN: FileCheck --match-full-lines --implicit-check-not={{.}} %s < err.txt
; RUN: printf '\255\020\000\275\020\000\271\020\000\276\020\000\255\020\000\114\020\000\274\020\000' > want
; RUN: cmp code.bin want

        org &2000
.start
; CHECK: *** warning in pass 2: file {{.*}}zeropage-hint.asm, line [[@LINE+1]]: instruction 'lda' can be assembled 1 byte shorter in zeropage addressing mode
        lda zp
; CHECK: *** warning in pass 2: file {{.*}}zeropage-hint.asm, line [[@LINE+1]]: instruction 'lda' can be assembled 1 byte shorter in zeropage addressing mode
        lda zp,x
        lda zp,y         ; lda has no zero-page,y form
; CHECK: *** warning in pass 2: file {{.*}}zeropage-hint.asm, line [[@LINE+1]]: instruction 'ldx' can be assembled 1 byte shorter in zeropage addressing mode
        ldx zp,y
        lda! zp
        jmp zp           ; jmp has no zero-page form
        cpu 1            ; ldy abs,x has a zero-page twin on the 65C02 too
; CHECK: *** warning in pass 2: file {{.*}}zeropage-hint.asm, line [[@LINE+1]]: instruction 'ldy' can be assembled 1 byte shorter in zeropage addressing mode
        ldy zp,x
.end
        save "code.bin", start, end
zp = &10
