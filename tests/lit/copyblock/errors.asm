; Every way a copyblock fails, one case per run.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %errcases %s 1 2 3 4 5 6 7 8 9 10 11

        org &1000
if CASE = 1
; C1: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: start address in 'copyblock' directive must evaluate to a number
        copyblock "0", 1, 2
elif CASE = 2
; C2: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: start address in 'copyblock' directive is out of range
        copyblock &10000, &10000, 0
elif CASE = 3
; C3: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: end address in 'copyblock' directive must evaluate to a number
        copyblock 0, nowhere, 2
elif CASE = 4
; C4: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: end address in 'copyblock' directive is out of range
        copyblock 0, &10001, 2
elif CASE = 5
; C5: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: start address in 'copyblock' directive must be less than or equal to end address
        copyblock 2, 1, "not evaluated"
elif CASE = 6
; C6: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: destination address in 'copyblock' directive must evaluate to a number
        copyblock 0, 1, "2"
elif CASE = 7
; C7: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: destination address in 'copyblock' directive is out of range
        copyblock 0, 2, &ffff   ; two bytes do not fit
elif CASE = 8
        guard &3001
; C8: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: guard at &3001 hit
        copyblock &1000, &1004, &3000
elif CASE = 9
        for i, 0, 15 : equb i : next
; C9: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: overwriting code/data at &1008
        copyblock &1000, &1010, &1008   ; a copied byte lands on an earlier one
        copyblock 0, 0, 0               ; an empty copy still builds the image
elif CASE = 10
        equb 1
        org &1000
; C10: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: overwriting code/data at &1000
        equb 2 : copyblock 0, 0, 0      ; sees the earlier record of its own line
elif CASE = 11
; C11: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        copyblock 0, 1, 1 << 2000
endif
