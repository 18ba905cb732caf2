; A loop known to run more than 16777216 iterations is refused at its `for`,
; before its first iteration: integers are counted exactly, doubles from
; their step, so a tiny step or an endless bound needs no counting.
; RUN: %errcases %s 1 2 3 4

if CASE = 1
; C1: *** error in pass 1: file {{.*}}limits.asm, line [[@LINE+1]]: for/next loop runs more than 16777216 iterations
        for i, 0, 1, 0.000000001
          nop
        next
elif CASE = 2
; C2: *** error in pass 1: file {{.*}}limits.asm, line [[@LINE+1]]: for/next loop runs more than 16777216 iterations
        for i, 1 << 40, 0, -1 : next
elif CASE = 3
; C3: *** error in pass 1: file {{.*}}limits.asm, line [[@LINE+1]]: for/next loop runs more than 16777216 iterations
        for i, 0, 16777216 : next
elif CASE = 4
        for i, 1, 3
; C4: *** error in pass 1: file {{.*}}limits.asm, line [[@LINE+1]]: for/next loop runs more than 16777216 iterations
          for j, 0, 1, 0.00000001 : next
        next
endif
