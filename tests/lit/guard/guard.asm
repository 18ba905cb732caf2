; guard marks addresses that no later byte may take, in any file; earlier
; bytes are not reported, a guard without operand lifts every guard, and
; values are truncated before the range check.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel -D CASE=0 %s > /dev/null 2> err.0
; RUN: count 0 < err.0
; RUN: printf '\001\002\003' > want
; RUN: cmp code.bin want
; RUN: %errcases %s 1 2 3 4 5 6

        org &2000
        equb 1
        guard &2000            ; the byte already there is not reported
        guard -0.5, 65535.9    ; addresses 0 and &ffff
        guard                  ; lifts them all
        equb 2
        guard &2002
        org &2002
if CASE = 0
        guard
        equb 3
        save "code.bin", &2000, &2003
elif CASE = 1
; C1: *** error in pass 2: file {{.*}}guard.asm, line [[@LINE+1]]: guard at &2002 hit
        equb 3
elif CASE = 2
        org &0a00
        guard 2560.7
; C2: *** error in pass 2: file {{.*}}guard.asm, line [[@LINE+1]]: guard at &0a00 hit
        nop
elif CASE = 3
; C3: *** error in pass 2: file {{.*}}guard.asm, line [[@LINE+1]]: value out of range for directive 'guard'
        guard &10000
elif CASE = 4
; C4: *** error in pass 2: file {{.*}}guard.asm, line [[@LINE+1]]: value out of range for directive 'guard'
        guard -1
elif CASE = 5
; C5: *** error in pass 2: file {{.*}}guard.asm, line [[@LINE+1]]: strings are not allowed for directive 'guard'
        guard "1"
elif CASE = 6
; C6: *** error in pass 2: file {{.*}}guard.asm, line [[@LINE+1]]: unable to evaluate expression in 'guard' directive: unresolved symbol(s)
        guard nowhere
endif
