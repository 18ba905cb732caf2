; A `for` whose bounds are integers of 64 bits is checked without big
; integers, and must refuse exactly what the general checks refuse: a span
; wider than 64 bits (and the one quotient that overflows) still counts its
; iterations, and bounds that are texts or not yet defined are no numbers.
; RUN: %errcases %s 1 2 3 4 5 6 7 8

if CASE = 1
; C1: *** error in pass 1: file {{.*}}bound-checks.asm, line [[@LINE+1]]: for/next loop runs more than 16777216 iterations
        for i, -&7FFFFFFFFFFFFFFF, &7FFFFFFFFFFFFFFF : next
elif CASE = 2
; C2: *** error in pass 1: file {{.*}}bound-checks.asm, line [[@LINE+1]]: for/next loop runs more than 16777216 iterations
        for i, 0, -&7FFFFFFFFFFFFFFF - 1, -1 : next
elif CASE = 3
; C3: *** error in pass 1: file {{.*}}bound-checks.asm, line [[@LINE+1]]: start value of for/next loop should be less than or equal to end value
        for i, 5, 1 : next
elif CASE = 4
; C4: *** error in pass 1: file {{.*}}bound-checks.asm, line [[@LINE+1]]: start value of for/next loop should be greater than or equal to end value
        for i, 1, 5, -1 : next
elif CASE = 5
; C5: *** error in pass 1: file {{.*}}bound-checks.asm, line [[@LINE+1]]: step in a for/next loop can't be zero
        for i, 5, 1, 0 : next
elif CASE = 6
; C6: *** error in pass 1: file {{.*}}bound-checks.asm, line [[@LINE+1]]: unable to evaluate expression in 'for' directive
        for i, 0, "3" : next
elif CASE = 7
; C7: *** error in pass 1: file {{.*}}bound-checks.asm, line [[@LINE+1]]: unable to evaluate expression in 'for' directive
        for i, 0, later : next
.later
elif CASE = 8
; C8: *** error in pass 1: file {{.*}}bound-checks.asm, line [[@LINE+1]]: for/next loop runs more than 16777216 iterations
        for i, 0, 16777216 * 3, 3 : next
endif
