; An error that a loop body's line meets only on a later iteration is
; reported from that iteration, with the line's own number: the processor
; changed since the line was last parsed (the operand has no such mode now, or
; the word is no mnemonic any more), or a value of this iteration divides by
; zero.
; RUN: %errcases %s 1 2 3

        org &2000
if CASE = 1
        cpu 1
        for i, 0, 1
; C1: *** error in pass 1: file {{.*}}replayed-errors.asm, line [[@LINE+1]]: no such combination of addressing mode and instruction 'bit'
          nop : bit #i + 1 : nop
          cpu 0
        next
elif CASE = 2
        for i, 0, 1
          cpu 1 - i
; C2: *** error in pass 1: file {{.*}}replayed-errors.asm, line [[@LINE+1]]: unexpected identifier 'phx'
          nop : phx
        next
elif CASE = 3
        for i, 0, 3
; C3: *** error in pass 1: file {{.*}}replayed-errors.asm, line [[@LINE+1]]: divison by zero
          equb 1 : equb i, 6 DIV (2 - i) : nop
        next
endif
