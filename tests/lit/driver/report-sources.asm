; A listing or sourcemap never replaces a source file of the run, under any
; name: the input file, a link or a hard link to it, an included file. The
; run ends once pass 1 has read every source, before pass 2 writes a file,
; with status 1; the sources stay as they were.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: cp %s prog.asm && cp %s want.asm && ln -s prog.asm link.asm && ln prog.asm hard.asm
; RUN: printf '        rts\n' > inc.asm && cp inc.asm want.inc

; RUN: not %vorel -v -l prog.asm prog.asm > out.txt 2> err.txt
; RUN: FileCheck --check-prefix=SELF --match-full-lines %s < err.txt
; SELF: *** error in pass 2: failed to create listing file '{{.*}}.tmp/prog.asm': it is a source file of this run
; RUN: FileCheck --check-prefix=NOPASS2 %s < out.txt
; NOPASS2: PASS 1
; NOPASS2-NOT: PASS 2
; RUN: not %vorel -s link.asm prog.asm 2> err.txt
; RUN: FileCheck --check-prefix=LINK --match-full-lines %s < err.txt
; LINK: *** error in pass 2: failed to create sourcemap file '{{.*}}.tmp/prog.asm': it is a source file of this run
; RUN: not %vorel -l hard.asm prog.asm 2> err.txt
; RUN: FileCheck --check-prefix=HARD --match-full-lines %s < err.txt
; HARD: *** error in pass 2: failed to create listing file '{{.*}}.tmp/hard.asm': it is a source file of this run
; RUN: not %vorel -l x.lst -s inc.asm prog.asm 2> err.txt
; RUN: FileCheck --check-prefix=INC --match-full-lines %s < err.txt
; INC: *** error in pass 2: failed to create sourcemap file '{{.*}}.tmp/inc.asm': it is a source file of this run
; RUN: not sh -c 'exec %vorel -l /dev/fd/3 prog.asm 3< prog.asm' 2> err.txt
; RUN: FileCheck --check-prefix=SELF --match-full-lines %s < err.txt

; Nothing was written: no listing, no saved file, the sources unchanged.
; RUN: cmp prog.asm want.asm && cmp inc.asm want.inc
; RUN: not ls x.lst code.bin

        org &1000
        nop
        include "inc.asm"
        save "code.bin", &1000, *
