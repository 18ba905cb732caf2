; Every way a save fails, one case per run; every check comes before a
; file is touched, and a failed .inf leaves the previous saved file as it
; was (both files are complete before either takes its place), or none.
; RUN: rm -rf %t && mkdir -p %t/y.inf %t/z.inf && cd %t
; RUN: printf 'old' > y && cp y want
; RUN: %errcases %s 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21
; RUN: cmp y want
; RUN: not ls x
; RUN: not ls z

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
elif CASE = 21
; C21: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: failed to write to target .INF file '{{.*}}/z.inf': Is a directory
        save "z", 0, 1   ; the same, with no saved file yet
elif CASE = 20
; C20: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        save "x", 0, 1, 1 << 2000
endif
