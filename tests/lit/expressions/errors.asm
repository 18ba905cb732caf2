; Faulty expressions end the run with the message of the first check that
; fails: the conversion's syntax check before its bracket search, the operand
; kinds before the operation, the walk order of symbol substitution. One case
; per run; a -D value gets the command-line shape.
; RUN: %errcases %s 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15
; RUN: not %vorel -D "FOO=)" %s 2>&1 >/dev/null | FileCheck --check-prefix=DCLOSE %s
; RUN: not %vorel -D "FOO=1)" %s 2>&1 >/dev/null | FileCheck --check-prefix=DMISMATCH %s

; A ")" where an operand is due is a syntax error, whatever is open.
; DCLOSE: *** error in command line: syntax error near ')'
; DMISMATCH: *** error in command line: mismatched parentheses

if CASE = 1
; C1: *** error in pass 1: file {{.*}}errors.asm, line [[@LINE+1]]: syntax error near ')'
        print 1 + )
elif CASE = 2
; C2: *** error in pass 1: file {{.*}}errors.asm, line [[@LINE+1]]: mismatched parentheses
        print (1) )
elif CASE = 3
; C3: *** error in pass 1: file {{.*}}errors.asm, line [[@LINE+1]]: bad expression
        print sin(1, 2)
elif CASE = 4
; A text left operand: the right one is only asked whether it is a text.
; C4: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: operands for operator '=' must be numbers or strings, and have the same type
        print "a" = 1 << 1024
elif CASE = 5
; C5: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        print 1 << 1024 = "a"
elif CASE = 6
; The shift count is tested before the shifted value's kind.
; C6: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: negative shift count not allowed
        print "abc" << -1
elif CASE = 7
; C7: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: second operand cannot be a string for operator '>>'
        print 16 >> "a"
elif CASE = 8
; "div" truncates its divisor before the zero test.
; C8: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: divison by zero
        print 7 DIV 0.9
elif CASE = 9
; Prefix operators are named without their backquote, words in lower case.
; C9: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: operator '-' doesn't work on strings
        print -"a"
elif CASE = 10
; C10: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: operator 'len(' doesn't work on numbers
        print LEN(5)
elif CASE = 11
; The operand's kind is tested before the name inside it.
; C11: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: operator 'defined(' doesn't work on numbers
        print defined(1 + 1)
elif CASE = 12
; C12: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: string with invalid identifier in defined()
        print defined("$PC")
elif CASE = 13
        circle = circle + 1
        broken = 1 / 0
; The symbols are substituted from the left: the stored division is met
; and computed before the circle is entered.
; C13: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: divison by zero
        print broken + circle
elif CASE = 14
        circle = circle + 1
        broken = 1 / 0
; C14: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: maximum expression evaluation depth reached (circular symbol reference?)
        print circle + broken
elif CASE = 15
; A condition is needed at once, so its faults end pass 1.
; C15: *** error in pass 1: file {{.*}}errors.asm, line [[@LINE+1]]: operator 'chr$(' doesn't work on strings
        if chr$("A") = "A"
        endif
endif
