; A -D predefinition that pass 2 has evaluated to a negative integer is
; exported as a global label whose line reads back as source.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel -D DV=-5 -D CASE=1 %s > /dev/null
; RUN: FileCheck --check-prefix=FILE --match-full-lines %s < e.txt
; RUN: %vorel -D CASE=2 %s | FileCheck --check-prefix=BACK --match-full-lines %s

; FILE: ; ########## 1 GLOBAL LABEL ##########
; FILE-EMPTY:
; FILE-NEXT: DV=-&0005
; BACK: -5

if CASE = 1
        print DV            ; evaluated, so now stored as an integer
        export "e.txt", DV
else
        include "e.txt"
        print DV
endif
        warn 0
