; Every way an export fails, one case per run. A failure leaves the previous
; file as it was, also one found after the header or part of the body was
; written, and no temporary file behind.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: printf 'previous\n' > e.txt && cp e.txt want
; RUN: %errcases %s 1 2 3 4 5 6 7 8 9 10 11 12
; RUN: cmp e.txt want
; RUN: ls -A | FileCheck --check-prefix=FILES --match-full-lines %s
; FILES: e.txt
; FILES-NEXT: want
; FILES-NOT: {{.}}

macro poke
endmacro
broken = nowhere + 1
huge = 1 << 2000
        org &2000
.start
        { .local }
if CASE = 1
; C1: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: filename in 'export' directive must evaluate to a string
        export 5
elif CASE = 2
; C2: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: filename in 'export' directive must evaluate to a string
        export nowhere
elif CASE = 3
; C3: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: failed to open file '{{.*}}/missing/e.txt' for export: No such file or directory
        export "missing/e.txt"
elif CASE = 4
; C4: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: cannot export 'PI' (reserved)
        export "e.txt", start, PI
elif CASE = 5
; C5: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: cannot export 'P%' (reserved)
        export "e.txt", *
elif CASE = 6
; C6: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: cannot export 'P%' (reserved)
        export "e.txt", P%
elif CASE = 7
; C7: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: cannot export 'pi' (not a global)
        export "e.txt", pi
elif CASE = 8
; C8: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: cannot export 'local' (not a global)
        export "e.txt", local
elif CASE = 9
; C9: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: cannot export 'poke' (not a global)
        export "e.txt", poke      ; a macro needs its "@"
elif CASE = 10
; C10: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: cannot export '@nothing' (not a global)
        export "e.txt", @nothing
elif CASE = 11
; C11: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: symbol 'broken' in 'export' directive must evaluate to a number or string
        export "e.txt", broken
elif CASE = 12
; C12: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        export "e.txt", huge
endif
