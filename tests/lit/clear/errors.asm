; Every way a clear fails, one case per run, and the guard test of the
; bytes it keeps from a straddling instruction.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %errcases %s 1 2 3 4 5 6 7 8

        org &2000
if CASE = 1
; C1: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: start address in 'clear' directive must evaluate to a number
        clear "1", 2
elif CASE = 2
; C2: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: start address in 'clear' directive is out of range
        clear -1, 2
elif CASE = 3
; C3: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: end address in 'clear' directive must evaluate to a number
        clear 1, nowhere
elif CASE = 4
; C4: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: end address in 'clear' directive is out of range
        clear 1, &10001
elif CASE = 5
; C5: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: start address in 'clear' directive must be less than or equal to end address
        clear 2, 1
elif CASE = 6
; C6: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: start address in 'clear' directive is infinite or not a number
        clear (1 << 1023) * 2.0 * 0, 1
elif CASE = 7
; C7: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: guard at &2000 hit
        lda &1234               ; reported at the instruction's line
        guard &2002             ; a guard inside the range is silent
        guard &2000
        clear &2001, &2003      ; the opcode would become a data byte
elif CASE = 8
; C8: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        clear 0, 1 << 2000
endif
