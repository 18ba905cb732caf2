; Each image after the first over the same code (a save, a copyblock, the
; check after pass 2) holds all the code so far: the bytes placed before
; the earlier image and those placed since, after a clear, a new canvas or
; an included file's images. One run without failures, then one failure
; per case, each at a unit placed after an earlier image.
; RUN: rm -rf %t && mkdir -p %t && cd %t && cp -r %S/Inputs Inputs
; RUN: %vorel -v -D CASE=0 %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: printf '\001\002\003' > want && cmp a.bin want
; RUN: printf '\001\011\003' > want && cmp b.bin want
; RUN: printf '\001\011\003\001\011\003\356\356' > want && cmp c.bin want
; RUN: printf '\061' > want && cmp inc.bin want
; RUN: printf '\061\062' > want && cmp inc2.bin want
; RUN: printf '\061\062\063' > want && cmp d.bin want
; RUN: FileCheck %s --match-full-lines < out.txt
; RUN: %errcases %s 1 2 3

        org &2000
        equb 1, 2, 3
        save "a.bin", &2000, &2003
if CASE = 0
        clear &2001, &2002
        org &2001
        equb 9                          ; on the cleared byte, no overlap
        save "b.bin", &2000, &2003
        copyblock &2000, &2003, &2003   ; reads the image: 1 9 3
        canvas &ee
        save "c.bin", &2000, &2008      ; the new canvas fills the rest
        org &2008
        include "Inputs/saves.asm"
        equb &33
        save "d.bin", &3000, &3003      ; the included bytes too
; CHECK: Total bytes assembled: &0009 (9)
; CHECK-NEXT:   Code bytes: &0000 (0) 0.00%
; CHECK-NEXT:   Data bytes: &0009 (9) 100.00%
elif CASE = 1
        org &2002
; C1: *** error in pass 2: file {{.*}}later-images.asm, line [[@LINE+1]]: overwriting code/data at &2002
        equb 7                          ; found by the check after pass 2
elif CASE = 2
        org &ffff, &1000                ; LPC stays in range
; C2: *** error in pass 2: file {{.*}}later-images.asm, line [[@LINE+1]]: PC out of bounds (>&ffff)
        equb 1, 2
elif CASE = 3
; C3: *** error in pass 2: file {{.*}}later-images.asm, line [[@LINE+1]]: overwriting code/data at &2002
        copyblock &2000, &2002, &2002   ; its second byte lands on the 3
        save "x.bin", &2000, &2004
endif
