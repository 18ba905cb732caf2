; The memory image's own failures: an overlap, found by the first image
; built after it (a save, or the one after pass 2), and a byte beyond
; &ffff; each names the unit being placed. One case per run.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %errcases %s 1 2 3 4
; RUN: not ls x

        org &2000
if CASE = 1
        equb 1, 2
        org &2001
; C1: *** error in pass 2: file {{.*}}image.asm, line [[@LINE+1]]: overwriting code/data at &2001
        lda #3           ; its opcode lands on the second byte
        save "x", &2000, &2004   ; the save builds the image
elif CASE = 2
        lda &1234
        org &2002
; C2: *** error in pass 2: file {{.*}}image.asm, line [[@LINE+1]]: overwriting code/data at &2002
        equb 9           ; found only after pass 2: there is no save
elif CASE = 3
        org &fffe, &1000
; C3: *** error in pass 2: file {{.*}}image.asm, line [[@LINE+1]]: PC out of bounds (>&ffff)
        lda &1234        ; the high byte lies beyond the top
elif CASE = 4
        org &ffff, &1000
        nop
; C4: *** error in pass 2: file {{.*}}image.asm, line [[@LINE+1]]: PC out of bounds (>&ffff)
        equb 0           ; PC runs past the top while LPC stays in range
endif
