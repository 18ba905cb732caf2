; Every way an instruction fails in pass 2, one case per run.
; RUN: %errcases %s 1 2 3 4 5 6 7 8 9 10 11 12

        org &2000
if CASE = 1
; C1: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: unable to evaluate expression in instruction 'lda': unresolved symbol(s)
        lda nowhere
elif CASE = 2
; C2: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: strings are not allowed in an instruction
        lda #"A"
elif CASE = 3
; C3: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: value in instruction 'lda' has changed between passes
        lda &1000 + defined("later")
.later
elif CASE = 4
; C4: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: value in instruction 'lda' is infinite or not a number
        lda #(1 << 1023) * 2.0 * 0
elif CASE = 5
.target
        for i, 1, 127
          nop
        next
; C5: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: branch out of range by 1 bytes
        bne target       ; next instruction - 129
elif CASE = 6
; C6: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: branch out of range by 1 bytes
        bne target       ; next instruction + 128
        for i, 1, 128
          nop
        next
.target
elif CASE = 7
        org &fff0
; C7: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: branch out of range by 65394 bytes
        bne 0            ; nothing wraps around the top of memory
elif CASE = 8
; C8: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: invalid reference to anonymous label
        bne "label"
elif CASE = 9
        {
        .
        }
; C9: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: anonymous label doesn't exist that far back in the current scope
        bne -            ; the label of the inner scope is no candidate
elif CASE = 10
        .
; C10: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: anonymous label doesn't exist that far ahead in the current scope
        bne ++
        .
elif CASE = 11
        guard &2002
; C11: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: guard at &2002 hit
        lda &1234        ; the high operand byte
elif CASE = 12
        guard &2000
; C12: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: guard at &2000 hit
        nop
endif
