; Nothing to report leaves the header alone, for an empty program too; a
; run that ends in an error prints no report at all.
; RUN: %vorel -O -D CASE=1 %s 2> /dev/null | FileCheck --check-prefix=NONE --match-full-lines --strict-whitespace %s
; RUN: %vorel -O -D CASE=2 %s 2> /dev/null | FileCheck --check-prefix=NONE --match-full-lines --strict-whitespace %s
; RUN: not %vorel -O -D CASE=3 %s 2> %t.err | FileCheck --check-prefix=ERR --match-full-lines %s
; RUN: FileCheck --check-prefix=ERRMSG --match-full-lines %s < %t.err

; NONE:vorel v0.18 (0012) - {{.*}}
; NONE-EMPTY:
; NONE-NEXT:#################### OPTIMISATIONS ####################
; NONE-EMPTY:
; NONE-NOT:{{.}}
; ERR:vorel v0.18 (0012) - {{.*}}
; ERR-NOT:{{.}}
; ERRMSG:*** error in pass 2: file {{.*}}/none.asm, line [[@LINE+9]]: overwriting code/data at &1000

        org &1000
if CASE = 2
        cmp #1 : cpx #&7f : cpy #&ff : jmp P% + 131 : tay : tay
        pha : nop : pla : jsr P% + 4 : nop : rts : jmp (P%)
elif CASE = 3
        cmp #0
        org &1000
        nop
endif
