; A data byte whose value changes between passes in one iteration of a loop
; is reported at its own line, whatever iteration, loop depth or width of the
; new value; the iterations before it pass.
; RUN: %errcases %s 1 2 3

        org &2000
if CASE = 1
        for i, 0, 3

; C1: *** error in pass 2: file {{.*}}loop-byte-errors.asm, line [[@LINE+1]]: value for 'equb' directive has changed between passes
          equb i - (i = 2) * defined("later")
        next
elif CASE = 2
        for i, 0, 2
          for j, 0, 1
            equs "x"
; C2: *** error in pass 2: file {{.*}}loop-byte-errors.asm, line [[@LINE+1]]: value for 'equs' directive has changed between passes
            equs i * 2 + j - (i * 2 + j = 3) * defined("later")
          next
        next
elif CASE = 3
        for i, 0, 1
; C3: *** error in pass 2: file {{.*}}loop-byte-errors.asm, line [[@LINE+1]]: value for 'equb' directive has changed between passes
          equb 5 + (i = 1) * defined("later") * (1 << 70)
        next
endif
.later
