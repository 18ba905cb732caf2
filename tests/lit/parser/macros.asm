; Macros recorded over several lines and expanded in place: arguments are
; bound in a scope of their own and read the caller's symbols, recursion
; stops at its condition, labels are local to each expansion, and a call in
; a loop body is expanded once. A recursion that closes its own scope before
; calling itself keeps its depth; it ends when the open expansions exceed
; their limit.
; RUN: rm -rf %t && mkdir -p %t && cd %t && cp -r %S/Inputs Inputs
; RUN: %vorel -D CASE=0 %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: od -An -tx1 -v code.bin | FileCheck --check-prefix=BYTES --match-full-lines %s
; RUN: %errcases %s 1 2 3 4 5 6 7 8 9 10

; BYTES: 01 02 03 02 01 05 06 01 02 02 04 09

        org &2000
.start
        macro bytes a, b
          equb a, b
        endmacro
        macro down n
          if n > 0
            equb n
            down n - 1
          endif
        endmacro
        macro local
.l        equb l - start
        endmacro
        bytes 1, 2
        down 3
        local : local
        for i, 1, 2 : bytes i, i * 2 : next
        MACRO Empty : ENDMACRO : Empty
        macro shadow a : a2 = 7 : equb a : endmacro
a2 = 9 : shadow a2
.end
        save "code.bin", start, end

if CASE = 1
; C1: *** error in pass 1: file {{.*}}macros.asm, line [[@LINE+1]]: too few arguments in call to macro 'bytes'
        bytes 1
elif CASE = 2
; C2: *** error in pass 1: file {{.*}}macros.asm, line [[@LINE+1]]: too many arguments in call to macro 'bytes'
        bytes 1, 2, 3
elif CASE = 3
; C3: *** error in pass 1: file {{.*}}macros.asm, line [[@LINE+1]]: bad expression
        bytes 1,
elif CASE = 4
; C4: *** error in pass 1: file {{.*}}macros.asm, line [[@LINE+1]]: unexpected identifier 'BYTES'
        BYTES 1, 2
elif CASE = 5
; C5: *** error in pass 1: maximum scope depth reached (runaway recursion?)
        macro forever : forever : endmacro : forever
elif CASE = 6
; C6: *** error in pass 1: file {{.*}}Inputs/open-macro.asm: missing endmacro at end of file
        include "Inputs/open-macro.asm"
elif CASE = 7
; C7: *** error in pass 1: file {{.*}}macros.asm, line [[@LINE+1]]: macro definition within macro definition is not allowed
        macro outer : macro inner
elif CASE = 8
; C8: *** error in pass 1: file {{.*}}macros.asm, line [[@LINE+1]]: macro 'bytes' already exists
        macro bytes : endmacro
elif CASE = 9
; C9: *** error in pass 1: file {{.*}}macros.asm, line [[@LINE+1]]: unexpected 'endmacro' directive
        endmacro
elif CASE = 10
        macro same_depth
          } : same_depth : {
        endmacro
; C10: *** error in pass 1: file {{.*}}macros.asm, line [[@LINE+1]]: maximum macro expansion depth reached (runaway recursion?)
        same_depth
endif
