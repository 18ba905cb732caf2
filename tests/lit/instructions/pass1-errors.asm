; Every way an instruction fails while pass 1 parses it: no mode for the
; operand's shape, no opcode for the final mode (the mnemonic quoted as
; written), a zero-page operand whose evaluation fails, and the logical
; counter's bound. One case per run.
; RUN: %errcases %s 1 2 3 4 5 6 7 8 9 10 11 12 13 14

        org &2000
zp = &70
if CASE = 1
; C1: *** error in pass 1: file {{.*}}pass1-errors.asm, line [[@LINE+1]]: unable to determine addressing mode for instruction 'LDA'
        LDA (zp,y)
elif CASE = 2
; C2: *** error in pass 1: file {{.*}}pass1-errors.asm, line [[@LINE+1]]: unable to determine addressing mode for instruction 'lda'
        lda (zp : nop
elif CASE = 3
; The 6502 has no (zp) mode: the operand takes the indirect jump's form.
; C3: *** error in pass 1: file {{.*}}pass1-errors.asm, line [[@LINE+1]]: no such combination of addressing mode and instruction 'lda'
        lda (zp)
elif CASE = 4
; C4: *** error in pass 1: file {{.*}}pass1-errors.asm, line [[@LINE+1]]: no such combination of addressing mode and instruction 'jmp'
        jmp (zp,x)
elif CASE = 5
; "a" is the accumulator for every mnemonic, whatever symbols exist.
a = 5
; C5: *** error in pass 1: file {{.*}}pass1-errors.asm, line [[@LINE+1]]: no such combination of addressing mode and instruction 'bne'
        bne a
elif CASE = 6
; An operand above 255 or forced by "!" widens; stx has no absolute form
; indexed by y.
; C6: *** error in pass 1: file {{.*}}pass1-errors.asm, line [[@LINE+1]]: no such combination of addressing mode and instruction 'STX'
        STX !5,Y
elif CASE = 7
; C7: *** error in pass 1: file {{.*}}pass1-errors.asm, line [[@LINE+1]]: no such combination of addressing mode and instruction 'stx'
        stx 256,y
elif CASE = 8
; An operand not yet known takes the absolute form, which dop lacks.
; C8: *** error in pass 1: file {{.*}}pass1-errors.asm, line [[@LINE+1]]: no such combination of addressing mode and instruction 'dop'
        dop later
later = 5
elif CASE = 9
; A text keeps the zero-page mode, which lda lacks indexed by y.
; C9: *** error in pass 1: file {{.*}}pass1-errors.asm, line [[@LINE+1]]: no such combination of addressing mode and instruction 'lda'
        lda "ab",y
elif CASE = 10
; A zero-page-mode operand is evaluated in pass 1 ...
; C10: *** error in pass 1: file {{.*}}pass1-errors.asm, line [[@LINE+1]]: divison by zero
        lda 1 / 0
elif CASE = 11
; ... an immediate one only in pass 2.
; C11: *** error in pass 2: file {{.*}}pass1-errors.asm, line [[@LINE+1]]: divison by zero
        lda #1 / 0
elif CASE = 12
; C12: *** error in pass 1: file {{.*}}pass1-errors.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        lda 0 + ((1 << 1023) - (1 << 969)) * 2
elif CASE = 13
        org &fffd
        nop
        nop
; Every byte of the instruction must lie below &10000: here the operand
; would land on it.
; C13: *** error in pass 1: file {{.*}}pass1-errors.asm, line [[@LINE+1]]: logical PC out of bounds (check 'org' directive)
        lda #1
elif CASE = 14
        org &fffe        ; from &fffd the instruction would end at &ffff
; C14: *** error in pass 1: file {{.*}}pass1-errors.asm, line [[@LINE+1]]: logical PC out of bounds (check 'org' directive)
        lda &1234
endif
