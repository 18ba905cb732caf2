; assert passes every number but zero (NaN included) and rejects texts;
; its operands are checked in order, one failing case per run.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel -D CASE=0 %s > /dev/null 2> err.0
; RUN: count 0 < err.0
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

        warn 0
        assert 1, 0.5, TRUE, -1, (1 << 1023) * 2.0 * 0, 1 << 200
if CASE = 1
; C1: *** error in pass 2: file {{.*}}assert.asm, line [[@LINE+1]]: assertion failed
        assert 1, 0           ; the first passes, the second fails
elif CASE = 2
; C2: *** error in pass 2: file {{.*}}assert.asm, line [[@LINE+1]]: assertion failed
        assert 0.0
elif CASE = 3
; C3: *** error in pass 2: file {{.*}}assert.asm, line [[@LINE+1]]: assertion failed
        assert -0.0
elif CASE = 4
; C4: *** error in pass 2: file {{.*}}assert.asm, line [[@LINE+1]]: strings are not allowed for directive 'assert'
        assert "1"
elif CASE = 5
; C5: *** error in pass 2: file {{.*}}assert.asm, line [[@LINE+1]]: unable to evaluate expression in 'assert' directive: unresolved symbol(s)
        assert nowhere
endif
