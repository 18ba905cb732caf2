; The message of each wrong number of macro arguments, as the manual's table
; gives them: a macro without parameters reads nothing after its name, a
; missing argument is a bad expression, too few complete arguments and a
; comma after the last one have messages of their own. One case per run.
; RUN: %errcases %s 1 2 3 4 5 6 7 8 9 10 11 12
; What follows a call of a macro without parameters is the next statement.
; RUN: %vorel -D CASE=0 %s | FileCheck --check-prefix=NEXT %s
; NEXT: 3 bytes: nop, lda #1

macro none
        nop
endmacro
macro one a
        equb a
endmacro
macro two a, b
        equb a, b
endmacro
        org &2000
if CASE = 0
        none lda #1
        print P% - &2000, " bytes: nop, lda #1"
elif CASE = 1
; C1: *** error in pass 1: file {{.*}}macro-arguments.asm, line [[@LINE+1]]: unexpected token '1'
        none 1
elif CASE = 2
; C2: *** error in pass 1: file {{.*}}macro-arguments.asm, line [[@LINE+1]]: unexpected token '1'
        none 1, 2
elif CASE = 3
; C3: *** error in pass 1: file {{.*}}macro-arguments.asm, line [[@LINE+1]]: bad expression
        one
elif CASE = 4
; C4: *** error in pass 1: file {{.*}}macro-arguments.asm, line [[@LINE+1]]: too many arguments in call to macro 'one'
        one 1, 2
elif CASE = 5
; C5: *** error in pass 1: file {{.*}}macro-arguments.asm, line [[@LINE+1]]: too few arguments in call to macro 'two'
        two 1
elif CASE = 6
; C6: *** error in pass 1: file {{.*}}macro-arguments.asm, line [[@LINE+1]]: too many arguments in call to macro 'two'
        two 1, 2, 3
elif CASE = 7
; C7: *** error in pass 1: file {{.*}}macro-arguments.asm, line [[@LINE+1]]: bad expression
        two
elif CASE = 8
; C8: *** error in pass 1: file {{.*}}macro-arguments.asm, line [[@LINE+1]]: bad expression
        two ,1
elif CASE = 9
; C9: *** error in pass 1: file {{.*}}macro-arguments.asm, line [[@LINE+1]]: bad expression
        two 1,
elif CASE = 10
; C10: *** error in pass 1: file {{.*}}macro-arguments.asm, line [[@LINE+1]]: too many arguments in call to macro 'one'
        one 1,
elif CASE = 11
; C11: *** error in pass 1: file {{.*}}macro-arguments.asm, line [[@LINE+1]]: too many arguments in call to macro 'two'
        two 1, 2,
elif CASE = 12
; C12: *** error in pass 1: file {{.*}}macro-arguments.asm, line [[@LINE+1]]: unexpected identifier 'x'
        none x
endif
