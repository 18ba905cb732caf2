; -h prints the banner and then the help, needs no input file and runs no
; pass; a command line the parser rejects ends the run with its report.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel -h > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: FileCheck %s < out.txt
; RUN: not %vorel %s extra.asm > out2.txt 2> err2.txt
; RUN: FileCheck --check-prefix=BANNER %s < out2.txt
; RUN: FileCheck --check-prefix=EXTRA %s < err2.txt
; RUN: not %vorel > /dev/null 2> err3.txt
; RUN: FileCheck --check-prefix=MISSING %s < err3.txt
; RUN: not %vorel --help %s > /dev/null 2> err4.txt
; RUN: FileCheck --check-prefix=LONG %s < err4.txt
; RUN: not %vorel %s -l > /dev/null 2> err5.txt
; RUN: FileCheck --check-prefix=VALUE %s < err5.txt

; CHECK: vorel v0.18 (0012) - {{.*}}
; CHECK-NEXT: Macro cross-assembler for 65xx CPU family, specifically targeting 8-bit Acorn computers
; CHECK: Usage: vorel
; CHECK: required arguments:
; CHECK-NEXT: <infile> {{.*}}the name of the input file (source)
; CHECK: optional arguments:
; CHECK-NEXT: -D <sym>=<expr> {{ *}}define symbol with the given expression
; CHECK-NEXT: -h {{ *}}show this help message and exit
; CHECK-NEXT: -l <listfile> {{ *}}generate a listing file with the given name
; CHECK-NEXT: -O {{ *}}show potential code optimisations
; CHECK-NEXT: -s <sourcemap> {{ *}}generate a sourcemap file with the given name
; CHECK-NEXT: -v {{ *}}enable verbose output
; CHECK-NOT: Parsing

; BANNER: vorel v0.18 (0012) - {{.*}}
; EXTRA: The following argument was not expected: extra.asm
; MISSING: infile is required
; LONG: The following argument was not expected: --help
; VALUE: -l: 1 required <listfile> missing
