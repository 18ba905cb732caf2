; -D predefines root-scope symbols as expressions evaluated when used, in
; command-line order after the built-in symbols; each fault is reported in
; the command-line shape before pass 1.
; RUN: %vorel -D FOO=1 -D "  A=B+1" -D B=2 -D "pi=5" -D "S=\"x\",2" -D P=*+@ %s | FileCheck %s --match-full-lines
; RUN: not %vorel -D "" %s 2>&1 >/dev/null | FileCheck --check-prefix=E1 %s
; RUN: not %vorel -D 9X=1 %s 2>&1 >/dev/null | FileCheck --check-prefix=E1 %s
; RUN: not %vorel -D "FOO =1" %s 2>&1 >/dev/null | FileCheck --check-prefix=E2 %s
; RUN: not %vorel -D FOO %s 2>&1 >/dev/null | FileCheck --check-prefix=E2 %s
; RUN: not %vorel -D "FOO= ;note" %s 2>&1 >/dev/null | FileCheck --check-prefix=E3 %s
; RUN: not %vorel -D "FOO=1 2" %s 2>&1 >/dev/null | FileCheck --check-prefix=E4 %s
; RUN: not %vorel -D "FOO=:" %s 2>&1 >/dev/null | FileCheck --check-prefix=E5 %s
; RUN: not %vorel -D PI=3 %s 2>&1 >/dev/null | FileCheck --check-prefix=E6 %s
; RUN: not %vorel -D X=1 -D X=2 %s 2>&1 >/dev/null | FileCheck --check-prefix=E7 %s
; RUN: not %vorel -D "FOO='" %s 2>&1 >/dev/null | FileCheck --check-prefix=E8 %s

; CHECK: vorel v0.18 (0012) - {{.*}}
; CHECK-NEXT: 1 3 5 x 0 18 -1 0
; E1: *** error in command line: invalid identifier in '-D' option
; E2: *** error in command line: invalid format in '-D' option; should be <sym>=<expr>
; E3: *** error in command line: no expression found in '-D' option
; E4: *** error in command line: syntax error near '2'
; E5: *** error in command line: bad expression
; E6: *** error in command line: symbol 'PI' in '-D' option already exists
; E7: *** error in command line: symbol 'X' in '-D' option already exists
; E8: *** error in command line: invalid or unterminated char

        print FOO, " ", A, " ", pi, " ", S, " ", P, " ", VERSION, " ", TRUE, " ", FALSE
        org &100
        warn 0
