; Every way a copyblock fails, one case per run.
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
; RUN: not %vorel -D CASE=6 %s > /dev/null 2> err.6
; RUN: FileCheck --check-prefix=C6 --match-full-lines --implicit-check-not={{.}} %s < err.6
; RUN: not %vorel -D CASE=7 %s > /dev/null 2> err.7
; RUN: FileCheck --check-prefix=C7 --match-full-lines --implicit-check-not={{.}} %s < err.7
; RUN: not %vorel -D CASE=8 %s > /dev/null 2> err.8
; RUN: FileCheck --check-prefix=C8 --match-full-lines --implicit-check-not={{.}} %s < err.8
; RUN: not %vorel -D CASE=9 %s > /dev/null 2> err.9
; RUN: FileCheck --check-prefix=C9 --match-full-lines --implicit-check-not={{.}} %s < err.9
; RUN: not %vorel -D CASE=10 %s > /dev/null 2> err.10
; RUN: FileCheck --check-prefix=C10 --match-full-lines --implicit-check-not={{.}} %s < err.10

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
endif
