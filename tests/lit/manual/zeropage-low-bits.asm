; What the manual says of the zero-page choice: an operand known in pass 1 is
; reduced to its low 16 bits first, and the zero-page form is taken when
; those lie from 0 to 255, also for a value above &FFFF, without a message.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel %s > out.txt 2> err.txt
; RUN: FileCheck --check-prefix=ERR --match-full-lines %s < err.txt
; RUN: od -An -tx1 -v zp.bin | FileCheck --check-prefix=BYTES %s

; Only the operand that pass 1 could not know warns.
; ERR: *** warning in pass 2: file {{.*}}zeropage-low-bits.asm, line [[#@LINE+14]]: instruction 'lda' can be assembled 1 byte shorter in zeropage addressing mode
; ERR-NOT: warning

        org &2000
        lda &10070          ; a5 70
        lda &1FFFF          ; ad ff ff
        lda -&10000 + &70   ; a5 70: -65424 is &0070 in 16 bits
        lda -1              ; ad ff ff
        lda 65536.9         ; a5 00: cut toward zero, then reduced
        lda &10070,x        ; b5 70
        ldx &10070,y        ; b6 70
        lda &10070,y        ; b9 70 00: lda has no zero page,Y
        lda !&10070         ; ad 70 00: forced absolute
        jmp &12345          ; 4c 45 23
        lda later           ; ad 70 00: not known in pass 1
later = &10070
        save "zp.bin", &2000, P%

; BYTES:      a5 70 ad ff ff a5 70 ad ff ff a5 00 b5 70 b6 70
; BYTES-NEXT: b9 70 00 ad 70 00 4c 45 23 ad 70 00
