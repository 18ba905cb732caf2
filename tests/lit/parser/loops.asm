; for/next unrolled in pass 1: every iteration parses the body again in a
; scope of its own, a `for` ended by "{" reopens the brace each time, doubles
; accumulate by repeated addition, and statements around the loop on its
; lines are parsed once.
; RUN: rm -rf %t && mkdir -p %t && cd %t && cp -r %S/Inputs Inputs
; RUN: %vorel -D CASE=0 %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: FileCheck --check-prefix=OUT --match-full-lines %s < out.txt
; RUN: od -An -tx1 -v code.bin | FileCheck --check-prefix=BYTES %s
; RUN: %errcases %s 1 2 3 4 5 6 7

; BYTES:      01 0a 02 14 60 01 01 01 01 01 01 01 01 01 01 01
; BYTES-NEXT: 01 02 03 0b 0c 15 16 03 02 01 00 ea ee ee ea 00
; BYTES-NEXT: 01 02
; OUT:      {{.*}}
; OUT-NEXT: i=1
; OUT-NEXT: i=2
; OUT-NEXT: i=3

        org &2000
.start
        for n, 1, 2 : equb n
          equb n * 10
        next : rts
        for x, 0, 1, 0.1 : equb 1 : next     ; eleven iterations
        for i, 1, 3 {
          equb i
        }
        next
        for i, 1, 2 : for j, 1, 2 : equb i * 10 + j : next : next
        for i, 3, 0, -1 : equb i : next
        nop : for i, 1, 2 : equb &ee : next : nop
        for i, 0, 2
.here     equb here - start - 31 + i * 0   ; a label per iteration
        next
.end
        for i, 1, 3 : print "i=", i : next
        save "code.bin", start, end

if CASE = 1
        for i, 1, 2
; C1: *** error in pass 1: file {{.*}}loops.asm, line [[@LINE+1]]: can't find 'for' loop variable 'i' (unmatched curly braces in for/next?)
        { next
elif CASE = 2
; C2: *** error in pass 1: file {{.*}}loops.asm, line [[@LINE+1]]: no matching 'for' was found for 'next' directive
        next
elif CASE = 3
; C3: *** error in pass 1: file {{.*}}loops.asm, line [[@LINE+1]]: directive 'for' needs a loop variable
        for *, 1, 2 : next
elif CASE = 4
; C4: *** error in pass 1: file {{.*}}loops.asm, line [[@LINE+1]]: for/next loop variable no longer changes (step too small for its value)
        for i, 9007199254740992.0, 9007199254740994.0 : next
elif CASE = 5
; C5: *** error in pass 1: file {{.*}}Inputs/next.asm, line 2: no matching 'for' was found for 'next' directive
        for i, 1, 2 : include "Inputs/next.asm" : next
elif CASE = 6
        for i, 1, 2
; C6: *** error in pass 1: file {{.*}}loops.asm: missing next(s) at end of file
elif CASE = 7
; C7: *** error in pass 1: file {{.*}}loops.asm, line [[@LINE+1]]: start value of for/next loop should be less than or equal to end value
        for i, 3, 0 : next
endif
