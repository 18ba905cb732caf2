; Every way the counter and setting directives fail in pass 2: a value whose
; integer part is not the one pass 1 recorded, one case per run.
; RUN: %errcases %s 1 2 3 4 5 6 7

        org &2000
if CASE = 1
; C1: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: value for 'cpu' directive has changed between passes
        cpu 1 + defined("later")
.later
elif CASE = 2
; C2: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: value for 'canvas' directive has changed between passes
        CANVAS 1 - defined("later")   ; named in lower case
.later
elif CASE = 3
; C3: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: value for 'skip' directive has changed between passes
        skip 2 + defined("later")
.later
elif CASE = 4
        equb 0, 0        ; &2002 is no multiple of 3
; C4: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: value for 'align' directive has changed between passes
        align 3 - defined("later")
.later
elif CASE = 5
; C5: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: value for 'org' directive has changed between passes
        org &3000 + defined("later")
.later
elif CASE = 6
; C6: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: value for 'org' directive has changed between passes
        org &3000, &4000 + defined("later")   ; the second operand
.later
elif CASE = 7
; C7: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: value in 'skip' directive is infinite or not a number
        skip (1 << 1023) * (-2.0 * defined("later"))   ; 0.0, then infinite
.later
endif
