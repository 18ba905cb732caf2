; What "Coming from other assemblers" says that runs without a message:
; "&&" directly before a hexadecimal digit is "&" and a hexadecimal number,
; a character literal keeps its low byte where a byte is placed, an address
; above &FFFF keeps its low 16 bits, and an output file is replaced by a new
; one that keeps the old one's permission bits but not its other hard links.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: printf 'old' > out.bin && chmod 640 out.bin && ln out.bin link.bin
; RUN: %vorel -D CASE=0 %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: FileCheck --check-prefix=OUT --match-full-lines %s < out.txt
; RUN: od -An -tx1 -v out.bin | FileCheck --check-prefix=BYTES %s
; RUN: stat -c '%%a %%h' out.bin link.bin | FileCheck --check-prefix=LINKS --match-full-lines %s
; RUN: cat link.bin | FileCheck --check-prefix=OLD --match-full-lines %s
; RUN: %errcases %s 1 2 3 4 5

; OUT: 2 2 0 6 4
; BYTES: ac a9 ac ac 20 ac 20 00 00 4c 45 23 a5 70
; LINKS: 640 1
; LINKS-NEXT: 640 1
; OLD: old

x = 6
if CASE = 0
        print 6&&3, " ", 6 &&3, " ", x&&10, " ", x&&F, " ", x&&abc
        org &2000
        equb '€'
        lda #'€'
        equw '€'
        equd '€'
        jmp &12345
        lda &10070
        save "out.bin", &2000, P%
elif CASE = 1
; C1: *** error in pass 1: file {{.*}}other-assemblers.asm, line [[@LINE+1]]: syntax error near '&'
        print 6 && 3
elif CASE = 2
; C2: *** error in pass 1: file {{.*}}other-assemblers.asm, line [[@LINE+1]]: syntax error near '&'
        print x&& 3
elif CASE = 3
; C3: *** error in pass 1: file {{.*}}other-assemblers.asm, line [[@LINE+1]]: syntax error near '|'
        print x||2
elif CASE = 4
; C4: *** error in pass 1: file {{.*}}other-assemblers.asm, line [[@LINE+1]]: unexpected token '!'
        print !x
elif CASE = 5
; A text keeps no low byte: its characters must fit.
; C5: *** error in pass 2: file {{.*}}other-assemblers.asm, line [[@LINE+2]]: character code above 255 in text of 'equs' directive
        org &2000
        equs "€"
endif
