; -v: the pass headers, progress lines and statistics, each header between
; two empty lines; shares of the total with two correctly rounded decimals,
; hexadecimal counts of at least four digits.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel -v -D CASE=1 %s > out.1 2> err.1
; RUN: FileCheck --check-prefix=C1 --match-full-lines --strict-whitespace %s < out.1
; RUN: FileCheck --check-prefix=W1 --match-full-lines --implicit-check-not={{.}} %s < err.1
; RUN: %vorel -v -D CASE=2 %s | FileCheck --check-prefix=C2 --match-full-lines %s
; RUN: %vorel -v -D CASE=3 %s | FileCheck --check-prefix=C3 --match-full-lines %s
; RUN: %vorel -v -D CASE=4 %s | FileCheck --check-prefix=C4 --match-full-lines %s
; RUN: %vorel -v -D CASE=5 %s | FileCheck --check-prefix=C5 --match-full-lines %s
; RUN: %vorel -v -D CASE=6 %s | FileCheck --check-prefix=C6 --match-full-lines %s
; RUN: %vorel -v -D CASE=7 %s | FileCheck --check-prefix=C7 --match-full-lines %s
; RUN: %vorel -D CASE=2 %s | FileCheck --check-prefix=QUIET --match-full-lines --implicit-check-not={{.}} %s

; C1:vorel v0.18 (0012) - {{.*}}
; C1-EMPTY:
; C1-NEXT:#################### PASS 1 ####################
; C1-EMPTY:
; C1-NEXT:Parsing "{{.*}}/statistics.asm"
; C1-EMPTY:
; C1-NEXT:#################### PASS 2 ####################
; C1-EMPTY:
; C1-NEXT:Assembling "{{.*}}/statistics.asm"
; C1-EMPTY:
; C1-NEXT:#################### STATS ####################
; C1-EMPTY:
; C1-NEXT:Total bytes assembled: &0000 (0)
; C1-NOT:{{.}}
; W1: *** warning in pass 2: no 'save' directive found
; QUIET: vorel v0.18 (0012) - {{.*}}

; C2: Total bytes assembled: &0010 (16)
; C2-NEXT:   Code bytes: &000c (12) 75.00%
; C2-NEXT:   Data bytes: &0004 (4) 25.00%
; C3: Total bytes assembled: &0003 (3)
; C3-NEXT:   Code bytes: &0002 (2) 66.67%
; C3-NEXT:   Data bytes: &0001 (1) 33.33%
; C4: Total bytes assembled: &0320 (800)
; C4-NEXT:   Code bytes: &031b (795) 99.38%
; C4-NEXT:   Data bytes: &0005 (5) 0.62%
; C5: Total bytes assembled: &00a0 (160)
; C5-NEXT:   Code bytes: &0089 (137) 85.62%
; C5-NEXT:   Data bytes: &0017 (23) 14.38%
; C6: Total bytes assembled: &0002 (2)
; C6-NEXT:   Code bytes: &0000 (0) 0.00%
; C6-NEXT:   Data bytes: &0002 (2) 100.00%
; C7: Total bytes assembled: &10000 (65536)
; C7-NEXT:   Code bytes: &0000 (0) 0.00%
; C7-NEXT:   Data bytes: &10000 (65536) 100.00%

        org &1000
macro code n
        for i, 1, n : nop : next
endmacro
macro data n
        for i, 1, n : equb 0 : next
endmacro
if CASE = 2
        code 12 : data 4
elif CASE = 3
        code 2 : data 1
elif CASE = 4
        code 795 : data 5
elif CASE = 5
        code 137 : data 23
elif CASE = 6
        data 2
elif CASE = 7
        org 0
        for i, 0, 65534 : equb i : next
        equb &ff         ; the last cell: the counters end at &10000
endif
if CASE > 1
        warn 0
endif
