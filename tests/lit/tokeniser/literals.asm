; Literals, "&", "P%" and "*" through a whole run, whatever the locale; a
; fault in a literal ends the run with the location of its line, or in the
; command-line shape for a -D value.
; RUN: rm -rf %t && mkdir %t && cd %t
; RUN: env LANG=tr_TR.UTF-8 LC_ALL=tr_TR.UTF-8 %vorel %s | FileCheck %s --check-prefix=OUT
; RUN: od -An -tx1 %t/tok.bin | FileCheck %s --check-prefix=BYTES
; RUN: not %vorel -D 'x="abc' %s 2>&1 | FileCheck %s --check-prefix=DSTR
; RUN: not %vorel -D "x='ab'" %s 2>&1 | FileCheck %s --check-prefix=DCHR
; RUN: not %vorel %S/Inputs/bad_escape.asm 2>&1 | FileCheck %s --check-prefix=FILE
        org &2000
.start  INX : LDA #'A' : STA P%+2
        equs "it's", ';'      ; a quote and a semicolon inside literals
        equb $ff, %1010'0101, 1_0, '\\'
        PRINT "a;b", " ", 1.50, " ", *-start
        save "tok.bin", start, *
; OUT: a;b 1.5 15
; BYTES: e8 a9 41 8d 05 20 69 74 27 73 3b ff a5 0a 5c
; DSTR: *** error in command line: unterminated string
; DCHR: *** error in command line: invalid or unterminated char
; FILE: *** error in pass 1: file {{.*}}Inputs/bad_escape.asm, line 2: unknown escaped char '\n'
