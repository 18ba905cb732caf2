; Pairs go by address, not by source order or file: a pair's hint names the
; file of its second instruction and the line of its first, even when the
; two come from different files.
; RUN: rm -rf %t && mkdir -p %t && cd %t && cp -r %S/Inputs Inputs
; RUN: %vorel -O %s 2> /dev/null | FileCheck --match-full-lines --strict-whitespace %s

; CHECK:#################### OPTIMISATIONS ####################
; CHECK-EMPTY:

; The jsr on line 3 of the included file, the rts here.
; CHECK-NEXT:# info: file {{.*}}/files.asm, line 3: possible optimisation: replace jsr+rts with jmp
        org &2000
        include "Inputs/jsr-last.asm"
        rts

; The pla comes first in the source but stands just above the pha, which
; is on line 3 of the included file.
; CHECK-NEXT:# info: file {{.*}}/files.asm, line 3: possible optimisation: pha+pla redundant?
; CHECK-NOT:{{.}}
        org &3001
        pla
        org &3000
        include "Inputs/pha.asm"
