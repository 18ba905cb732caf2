; A shortage of memory is reported at the statement under way, in the file
; that holds it: in pass 1 at the line being parsed (an included file's own
; line, not the include), in pass 2 at the line being assembled.
; UNSUPPORTED: sanitized
; RUN: rm -rf %t && mkdir -p %t/Inputs && cd %t && cp %S/Inputs/many-labels.asm Inputs/
; RUN: not sh -c 'ulimit -v 60000; exec %vorel -D CASE=1 %s' > out.txt 2> err.txt
; RUN: FileCheck --check-prefix=PASS1 --match-full-lines %s < err.txt
; RUN: not sh -c 'ulimit -v 60000; exec %vorel -D CASE=2 %s' > out.txt 2> err.txt
; RUN: FileCheck --check-prefix=INCLUDED --match-full-lines %s < err.txt
; RUN: not sh -c 'ulimit -v 100000; exec %vorel -D CASE=3 %s' > out.txt 2> err.txt
; RUN: FileCheck --check-prefix=PASS2 --match-full-lines %s < err.txt

; PASS1: *** error in pass 1: file {{.*}}out-of-memory-where.asm, line {{2[345]}}: out of memory
; INCLUDED: *** error in pass 1: file {{.*}}Inputs{{/}}many-labels.asm, line {{[345]}}: out of memory
; PASS2: *** error in pass 2: file {{.*}}out-of-memory-where.asm, line {{3[12]}}: out of memory

        if CASE = 2
          include "Inputs/many-labels.asm"
        endif
        ; Every turn keeps a label in a scope of its own until pass 2.
        if CASE = 1
        for i, 1, 10000000
          org &2000
.l        nop
          clear &2000, &3000
        next
        endif
        ; Every turn keeps a 4 MB text once pass 2 has evaluated it.
        if CASE = 3
        for i, 1, 100
x         = "abcdefgh" * 500000 + str$(i)
          assert len(x) > 0
        next
        endif
