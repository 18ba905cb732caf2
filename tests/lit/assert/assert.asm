; assert passes every number but zero (NaN included) and rejects texts;
; its operands are checked in order, one failing case per run.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel -D CASE=0 %s > /dev/null 2> err.0
; RUN: count 0 < err.0
; RUN: %errcases %s 1 2 3 4 5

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
