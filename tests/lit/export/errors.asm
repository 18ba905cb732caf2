; Every way an export fails, one case per run; a name is tested only after
; the file and its header are written.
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
; RUN: wc -l < e.txt | FileCheck --check-prefix=HEADER %s
; HEADER: 4
; RUN: not %vorel -D CASE=11 %s > /dev/null 2> err.11
; RUN: FileCheck --check-prefix=C11 --match-full-lines --implicit-check-not={{.}} %s < err.11
; RUN: wc -l < e.txt | FileCheck --check-prefix=BODY %s
; BODY: 7

macro poke
endmacro
broken = nowhere + 1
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
endif
