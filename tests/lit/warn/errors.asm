; The values warn rejects, one case per run.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %errcases %s 1 2 3 4 5 6

if CASE = 1
; C1: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: value in 'warn' directive must evaluate to a number
        warn "1"
elif CASE = 2
; C2: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: value in 'warn' directive must evaluate to a number
        warn nowhere
elif CASE = 3
; C3: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: value in 'warn' directive is out of range
        warn 2
elif CASE = 4
; C4: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: value in 'warn' directive is out of range
        warn -2
elif CASE = 5
; C5: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: value in 'warn' directive is infinite or not a number
        warn (1 << 1023) * 2.0
elif CASE = 6
; C6: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        warn 1 << 2000
endif
