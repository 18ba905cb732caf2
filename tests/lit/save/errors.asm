; Every way a save fails, one case per run; every check comes before a
; file is touched, and a failed .inf leaves the saved file complete.
; RUN: rm -rf %t && mkdir -p %t/y.inf && cd %t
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
; RUN: not %vorel -D CASE=11 %s > /dev/null 2> err.11
; RUN: FileCheck --check-prefix=C11 --match-full-lines --implicit-check-not={{.}} %s < err.11
; RUN: not %vorel -D CASE=12 %s > /dev/null 2> err.12
; RUN: FileCheck --check-prefix=C12 --match-full-lines --implicit-check-not={{.}} %s < err.12
; RUN: not %vorel -D CASE=13 %s > /dev/null 2> err.13
; RUN: FileCheck --check-prefix=C13 --match-full-lines --implicit-check-not={{.}} %s < err.13
; RUN: not %vorel -D CASE=14 %s > /dev/null 2> err.14
; RUN: FileCheck --check-prefix=C14 --match-full-lines --implicit-check-not={{.}} %s < err.14
; RUN: not %vorel -D CASE=15 %s > /dev/null 2> err.15
; RUN: FileCheck --check-prefix=C15 --match-full-lines --implicit-check-not={{.}} %s < err.15
; RUN: not %vorel -D CASE=16 %s > /dev/null 2> err.16
; RUN: FileCheck --check-prefix=C16 --match-full-lines --implicit-check-not={{.}} %s < err.16
; RUN: not %vorel -D CASE=17 %s > /dev/null 2> err.17
; RUN: FileCheck --check-prefix=C17 --match-full-lines --implicit-check-not={{.}} %s < err.17
; RUN: not %vorel -D CASE=18 %s > /dev/null 2> err.18
; RUN: FileCheck --check-prefix=C18 --match-full-lines --implicit-check-not={{.}} %s < err.18
; RUN: not %vorel -D CASE=19 %s > /dev/null 2> err.19
; RUN: FileCheck --check-prefix=C19 --match-full-lines --implicit-check-not={{.}} %s < err.19
; RUN: printf '\000' > want && cmp y want
; RUN: not ls x

if CASE = 1
; C1: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: filename in 'save' directive must evaluate to a string
        save 5, 0, 1
elif CASE = 2
; C2: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: filename in 'save' directive must evaluate to a string
        save nowhere, 0, 1
elif CASE = 3
; C3: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: start address in 'save' directive must evaluate to a number
        save "x", "0", 1
elif CASE = 4
; C4: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: start address in 'save' directive must evaluate to a number
        save "x", nowhere, 1
elif CASE = 5
; C5: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: start address in 'save' directive is out of range
        save "x", &10000, &10000
elif CASE = 6
; C6: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: start address in 'save' directive is out of range
        save "x", -1, 1
elif CASE = 7
; C7: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: end address in 'save' directive must evaluate to a number
        save "x", 0, "1"
elif CASE = 8
; C8: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: end address in 'save' directive is out of range
        save "x", 0, &10001
elif CASE = 9
; C9: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: end address in 'save' directive is out of range
        save "x", 0, 1 << 80   ; checked before any narrowing
elif CASE = 10
; C10: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: start address in 'save' directive must be less than or equal to end address
        save "x", 2, 1
elif CASE = 11
; C11: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: exec address in 'save' directive must evaluate to a number
        save "x", 0, 1, "2"
elif CASE = 12
; C12: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: exec address in 'save' directive is out of range
        save "x", 0, 1, &10000
elif CASE = 13
; C13: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: exec address in 'save' directive is out of range
        save "x", 0, 1, &feffff
elif CASE = 14
; C14: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: exec address in 'save' directive is out of range
        save "x", 0, 1, &1000000
elif CASE = 15
; C15: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: reload address in 'save' directive must evaluate to a number
        save "x", 0, 1, 0, nowhere
elif CASE = 16
; C16: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: reload address in 'save' directive is out of range
        save "x", 0, 1, 0, -1
elif CASE = 17
; C17: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: start address in 'save' directive is infinite or not a number
        save "x", (1 << 1023) * 2.0, 1
elif CASE = 18
; C18: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: failed to write to target file '{{.*}}/missing/x': No such file or directory
        save "missing/x", 0, 1
elif CASE = 19
; C19: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: failed to write to target .INF file '{{.*}}/y.inf': Is a directory
        save "y", 0, 1   ; a folder stands where the description file goes
endif
