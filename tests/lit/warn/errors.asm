; The values warn rejects, one case per run.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: not %vorel -D CASE=1 %s > /dev/null 2> err.1
; RUN: FileCheck --check-prefix=C1 --match-full-lines --implicit-check-not={{.}} %s < err.1
; RUN: not %vorel -D CASE=2 %s > /dev/null 2> err.2
; RUN: FileCheck --check-prefix=C2 --match-full-lines --implicit-check-not={{.}} %s < err.2
; RUN: not %vorel -D CASE=3 %s > /dev/null 2> err.3
; RUN: FileCheck --check-prefix=C3 --match-full-lines --implicit-check-not={{.}} %s < err.3
; RUN: not %vorel -D CASE=4 %s > /dev/null 2> err.4
; RUN: FileCheck --check-prefix=C4 --match-full-lines --implicit-check-not={{.}} %s < err.4
; RUN: not %vorel -D CASE=5 %s > /dev/null 2> err.5
; RUN: FileCheck --check-prefix=C5 --match-full-lines --implicit-check-not={{.}} %s < err.5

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
endif
