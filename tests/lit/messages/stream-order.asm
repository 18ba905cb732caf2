; Output and messages arrive in the order things happened when both
; standard streams lead to one pipe (as make, CI and editors capture them),
; and a message starts at a line's start even when the text before it, of a
; print or error whose later operand failed, left its line open.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: not %vorel -D CASE=1 %s 2>&1 | FileCheck --check-prefix=C1 --match-full-lines --strict-whitespace --implicit-check-not={{.}} %s
; RUN: %vorel -D CASE=2 %s 2>&1 | FileCheck --check-prefix=C2 --match-full-lines --strict-whitespace --implicit-check-not={{.}} %s
; RUN: not %vorel -D CASE=3 %s 2>&1 | FileCheck --check-prefix=C3 --match-full-lines --strict-whitespace --implicit-check-not={{.}} %s
; RUN: not %vorel -D CASE=4 %s 2>&1 | FileCheck --check-prefix=C4 --match-full-lines --strict-whitespace --implicit-check-not={{.}} %s
; RUN: not %vorel -D CASE=5 %s 2>&1 | FileCheck --check-prefix=C5 --match-full-lines --strict-whitespace --implicit-check-not={{.}} %s
;
; Each stream on its own: a print's open line is ended on stdout, an error
; directive's on stderr, before the report.
; RUN: not %vorel -D CASE=4 %s > out.4 2> err.4
; RUN: FileCheck --check-prefix=OUT4 --match-full-lines --strict-whitespace --implicit-check-not={{.}} %s < out.4
; RUN: FileCheck --check-prefix=ERR4 --match-full-lines --strict-whitespace --implicit-check-not={{.}} %s < err.4
; RUN: not %vorel -D CASE=3 %s > out.3 2> err.3
; RUN: FileCheck --check-prefix=ERR3 --match-full-lines --strict-whitespace --implicit-check-not={{.}} %s < err.3
;
; The command-line parser's report comes after the banner.
; RUN: not %vorel %s extra.asm 2>&1 | FileCheck --check-prefix=CLI --match-full-lines --strict-whitespace %s
; CLI:vorel v0.18 (0012) - {{.*}}
; CLI-NEXT:The following argument was not expected: extra.asm

if CASE = 1
; C1:vorel v0.18 (0012) - {{.*}}
; C1-NEXT:step 1
; C1-NEXT:*** error in pass 2: file {{.*}}stream-order.asm, line [[@LINE+2]]: unable to evaluate expression in instruction 'jmp': unresolved symbol(s)
        print "step 1"
        jmp nowhere
elif CASE = 2
; Warnings between the lines of print, and the no-save warning last.
; C2:vorel v0.18 (0012) - {{.*}}
; C2-NEXT:a
; C2-NEXT:*** warning in pass 2: file {{.*}}stream-order.asm, line [[@LINE+2]]: instruction 'lda' can be assembled 1 byte shorter in zeropage addressing mode
        print "a"
        lda zp
; C2-NEXT:b
; C2-NEXT:*** warning in pass 2: no 'save' directive found
        print "b"
elif CASE = 3
; C3:vorel v0.18 (0012) - {{.*}}
; C3-NEXT:before
; C3-NEXT:bad 12
; C3-NEXT:*** error in pass 2: file {{.*}}stream-order.asm, line [[@LINE+4]]: unable to evaluate expression in 'print' directive: unresolved symbol(s)
; ERR3:bad 12
; ERR3-NEXT:*** error in pass 2: file {{.*}}stream-order.asm, line [[@LINE+2]]: unable to evaluate expression in 'print' directive: unresolved symbol(s)
        print "before"
        error "bad ", 12, undefined_thing
elif CASE = 4
; C4:vorel v0.18 (0012) - {{.*}}
; C4-NEXT:partial 1
; C4-NEXT:*** error in pass 2: file {{.*}}stream-order.asm, line [[@LINE+4]]: divison by zero
; OUT4:vorel v0.18 (0012) - {{.*}}
; OUT4-NEXT:partial 1
; ERR4:*** error in pass 2: file {{.*}}stream-order.asm, line [[@LINE+1]]: divison by zero
        print "partial ", 1, 1/0
elif CASE = 5
; C5:vorel v0.18 (0012) - {{.*}}
; C5-NEXT:now
; C5-NEXT:*** error in pass 2: file {{.*}}stream-order.asm, line [[@LINE+1]]: invalid format string for time$()
        print "now", time$("%Q")
endif
; Defined after its use, so pass 1 gives lda the absolute form.
zp = &70
