; "&" after a macro's name starts a hexadecimal number only once the macro's
; definition has been tokenised. A file is tokenised whole before its
; includes run, so a macro from an included file is unknown on the
; including file's lines ("&" is the operator there), but known in every
; file read after it and in the file that defines it.
; RUN: rm -rf %t && mkdir -p %t && cd %t && cp -r %S/Inputs Inputs
; RUN: not %vorel Inputs/amp_call.asm 2>&1 | FileCheck %s --check-prefix=ERR
; RUN: %vorel %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: od -An -tx1 amp.bin | FileCheck %s --check-prefix=BYTES
; ERR: *** error in pass 1: file {{.*}}/Inputs/amp_call.asm, line 3: syntax error near '&'
; BYTES: a9 01 85 70 a9 01 85 71 85 72 a9 01 85 73
        include "Inputs/amp_macro.inc"
        org &2000
        poke $70                        ; "$" needs no known macro
        poke (&71)                      ; nor does "&" after a bracket
macro store addr
        sta addr
endmacro
        store &72                       ; defined in this file, above
        include "Inputs/amp_later.inc"
        save "amp.bin", &2000, P%
