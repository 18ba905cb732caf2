; error writes its operands and a line end to the standard error stream,
; then the error line "user generated error"; operands of error are
; evaluated under the word "print".
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: not %vorel -D CASE=1 %s > out.1 2> err.1
; RUN: FileCheck --check-prefix=C1 --match-full-lines --strict-whitespace %s < err.1
; RUN: not %vorel -D CASE=2 %s > out.2 2> err.2
; RUN: FileCheck --check-prefix=C2 --match-full-lines --strict-whitespace %s < err.2
; RUN: not %vorel -D CASE=3 %s > out.3 2> err.3
; RUN: FileCheck --check-prefix=C3 --match-full-lines --strict-whitespace %s < err.3
; RUN: not %vorel -D CASE=4 %s > out.4 2> err.4
; RUN: FileCheck --check-prefix=C4 --match-full-lines --strict-whitespace %s < err.4
; RUN: FileCheck --check-prefix=OUT4 --match-full-lines --strict-whitespace %s < out.4

if CASE = 1
; C1:value 3 of 2.5
; C1-NEXT:*** error in pass 2: file {{.*}}error.asm, line [[@LINE+1]]: user generated error
        error "value ", 3, " of ", 2.5
elif CASE = 2
; C2:{{^$}}
; C2-NEXT:*** error in pass 2: file {{.*}}error.asm, line [[@LINE+1]]: user generated error
        error
elif CASE = 3
; C3:first 
; C3-NEXT:*** error in pass 2: file {{.*}}error.asm, line [[@LINE+1]]: unable to evaluate expression in 'print' directive: unresolved symbol(s)
        error "first ", nowhere
elif CASE = 4
; OUT4:vorel v0.18 (0012) - {{.*}}
; OUT4-NEXT:partial
; C4:*** error in pass 2: file {{.*}}error.asm, line [[@LINE+1]]: unable to evaluate expression in 'print' directive: unresolved symbol(s)
        print "partial", nowhere
endif
