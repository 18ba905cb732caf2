; No byte may be emitted at &10000 or beyond. Where both counters run
; together, pass 1 refuses the statement through the logical counter, or
; skip and align through their own range; where org has kept the logical
; counter low, the physical counter runs past the top unnoticed until the
; memory image of pass 2 places the byte. One case per run.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: printf 'abc' > three.bin
; RUN: %errcases %s 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21

if CASE = 1
        org &ffff
        nop
; C1: *** error in pass 1: file {{.*}}beyond-top.asm, line [[@LINE+1]]: logical PC out of bounds (check 'org' directive)
        nop              ; its opcode would lie at &10000
elif CASE = 2
        org &fffe
; C2: *** error in pass 1: file {{.*}}beyond-top.asm, line [[@LINE+1]]: logical PC out of bounds (check 'org' directive)
        lda &1234        ; its high byte would lie at &10000
elif CASE = 3
        org &ffff
; C3: *** error in pass 1: file {{.*}}beyond-top.asm, line [[@LINE+1]]: logical PC out of bounds (check 'org' directive)
        equb 1, 2
elif CASE = 4
        org &ffff
; C4: *** error in pass 1: file {{.*}}beyond-top.asm, line [[@LINE+1]]: logical PC out of bounds (check 'org' directive)
        equw &1234
elif CASE = 5
        org &fffd
; C5: *** error in pass 1: file {{.*}}beyond-top.asm, line [[@LINE+1]]: logical PC out of bounds (check 'org' directive)
        equd 0
elif CASE = 6
        org &fffe
; C6: *** error in pass 1: file {{.*}}beyond-top.asm, line [[@LINE+1]]: logical PC out of bounds (check 'org' directive)
        equs "abc"
elif CASE = 7
        org &fffe
; C7: *** error in pass 1: file {{.*}}beyond-top.asm, line [[@LINE+1]]: logical PC out of bounds (check 'org' directive)
        incbin "three.bin"
elif CASE = 8
        org &ff00
; C8: *** error in pass 1: file {{.*}}beyond-top.asm, line [[@LINE+1]]: value out of range for 'skip' directive
        skip 257
elif CASE = 9
        org &1000, &ff00
; C9: *** error in pass 1: file {{.*}}beyond-top.asm, line [[@LINE+1]]: logical PC out of bounds (check 'org' directive)
        skip 257         ; PC stays low, LPC would pass the top
elif CASE = 10
        org &ffff
; C10: *** error in pass 1: file {{.*}}beyond-top.asm, line [[@LINE+1]]: value out of range for 'align' directive
        align 7          ; the next multiple is &10005
elif CASE = 11
        org &1001, &ffff
; C11: *** error in pass 1: file {{.*}}beyond-top.asm, line [[@LINE+1]]: logical PC out of bounds (check 'org' directive)
        align 4          ; three bytes of padding
elif CASE = 12
        org &ff00
        skip 256         ; the counters stand at the top
; C12: *** error in pass 1: file {{.*}}beyond-top.asm, line [[@LINE+1]]: value out of range for 'skip' directive
        skip 1
elif CASE = 13
        org &ff00
        skip 256
; C13: *** error in pass 1: file {{.*}}beyond-top.asm, line [[@LINE+1]]: value out of range for 'align' directive
        align 3
elif CASE = 14
        org &ffff, &1000
        nop
; C14: *** error in pass 2: file {{.*}}beyond-top.asm, line [[@LINE+1]]: PC out of bounds (>&ffff)
        nop
elif CASE = 15
        org &ffff, &1000
; C15: *** error in pass 2: file {{.*}}beyond-top.asm, line [[@LINE+1]]: PC out of bounds (>&ffff)
        equb 1, 2
elif CASE = 16
        org &ffff, &1000
; C16: *** error in pass 2: file {{.*}}beyond-top.asm, line [[@LINE+1]]: PC out of bounds (>&ffff)
        equw &1234
elif CASE = 17
        org &fffd, &1000
; C17: *** error in pass 2: file {{.*}}beyond-top.asm, line [[@LINE+1]]: PC out of bounds (>&ffff)
        equd 0
elif CASE = 18
        org &fffe, &1000
; C18: *** error in pass 2: file {{.*}}beyond-top.asm, line [[@LINE+1]]: PC out of bounds (>&ffff)
        equs "abc"
elif CASE = 19
        org &fffe, &1000
; C19: *** error in pass 2: file {{.*}}beyond-top.asm, line [[@LINE+1]]: PC out of bounds (>&ffff)
        incbin "three.bin"
elif CASE = 20
        org &ff00, &1000
        skip 256         ; PC at the top, LPC far below it
; C20: *** error in pass 2: file {{.*}}beyond-top.asm, line [[@LINE+1]]: PC out of bounds (>&ffff)
        equb 0
elif CASE = 21
        org &ff01, &1000
        align 256
; C21: *** error in pass 2: file {{.*}}beyond-top.asm, line [[@LINE+1]]: PC out of bounds (>&ffff)
        rts
endif
