; warn switches warnings off (0), on (1) or back to the setting before the
; latest 0 or 1 (-1, also without operand); values between -2 and 2 are
; truncated. The last warn decides the no-save warning after pass 2.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel -D LAST=0 %s > /dev/null 2> err.0
; RUN: FileCheck --match-full-lines --implicit-check-not={{.}} %s < err.0
; RUN: %vorel -D LAST=1 %s > /dev/null 2> err.1
; RUN: FileCheck --check-prefixes=CHECK,ON --match-full-lines --implicit-check-not={{.}} %s < err.1

        org &10
        warn -1            ; before any other: warnings stay on
; CHECK: *** warning in pass 2: file {{.*}}warn.asm, line [[@LINE+1]]: instruction 'lda' can be assembled 1 byte shorter in zeropage addressing mode
        lda zp
        warn 0
        warn 0
        warn               ; restores the 0 before the latest 0: still off
        lda zp
        warn 1.9           ; on
; CHECK: *** warning in pass 2: file {{.*}}warn.asm, line [[@LINE+1]]: instruction 'lda' can be assembled 1 byte shorter in zeropage addressing mode
        lda zp
        warn -0.5          ; off
        lda zp
        warn -1.5          ; back to on
; CHECK: *** warning in pass 2: file {{.*}}warn.asm, line [[@LINE+1]]: instruction 'lda' can be assembled 1 byte shorter in zeropage addressing mode
        lda zp
        warn -1            ; repeated restores give the same setting
; CHECK: *** warning in pass 2: file {{.*}}warn.asm, line [[@LINE+1]]: instruction 'lda' can be assembled 1 byte shorter in zeropage addressing mode
        lda zp
        warn LAST
; ON: *** warning in pass 2: no 'save' directive found
zp = &70
