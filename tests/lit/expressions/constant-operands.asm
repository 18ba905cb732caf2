; Operands with constant parts, in instructions, data, a loop body and a
; macro: the bytes and printed values are those the written expressions
; give, and a constant part that cannot be computed in 64 bits (a division
; by zero, a negative shift, a word such as MOD) keeps its message.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel -D CASE=0 %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: FileCheck --check-prefix=OUT --match-full-lines %s < out.txt
; RUN: od -An -tx1 -v code.bin | FileCheck --check-prefix=BYTES %s
; RUN: %errcases %s 1 2 3 4

; OUT:      vorel {{.*}}
; OUT-NEXT: 20
; OUT-NEXT: 15
; OUT-NEXT: 7.5
; OUT-NEXT: 9223372036854775808
; OUT-NEXT: 0

; BYTES:      a9 16 9d 03 04 a2 fb b1 72 c9 12 01 fc 01 ff 04
; BYTES-NEXT: 06 20 00 60 04 04 08 05 0c 06 a9 00 00 00 01 a9
; BYTES-NEXT: 07 a9 0b

        org &2000
.start
        macro ld n
          lda #(n + (2*3)) & &FF
        endmacro
if CASE = 0
        lda #(5*3+7) & &FF
        sta &0400+3,X
        ldx #-(2+3) & &FF
        lda (&70+2),Y
        cmp #>(&1234+1)
        equb 7 MOD 2, -7 DIV 2, (300 >> 8) & &FF, <-1, 1 << 62 >> 60
        equw start + 2*3, (1+2)*start
        for i, 0, 2 : equb (i+1) * (2+2), i + (1 << 2) : next
        print (2+3)*4
        print &FF & 15
        print 1.5 + 2*3
        print 9223372036854775807 + 1
        print (1 << 63) & &FF
; Beyond 64 bits the calculator computes what the walk refuses.
        lda #(&7FFFFFFFFFFFFFFF + 1) * (2+2)
        equw (1+2)*(&100 << 63)
; A symbol named like an operator word leaves the word an operator here.
        mod = 3
        equb 7 MOD (1+1)
        ld 1
        ld 5
elif CASE = 1
; C1: *** error in pass 1: file {{.*}}constant-operands.asm, line [[@LINE+1]]: divison by zero
        equb (1 / 0) + (2+3)
elif CASE = 2
; C2: *** error in pass 2: file {{.*}}constant-operands.asm, line [[@LINE+1]]: negative shift count not allowed
        lda #(1 << -1) + (2*3)
elif CASE = 3
; C3: *** error in pass 1: file {{.*}}constant-operands.asm, line [[@LINE+1]]: divison by zero
        for i, 0, 1 : equb (2+3) + i MOD (1-1) : next
elif CASE = 4
; C4: *** error in pass 2: file {{.*}}constant-operands.asm, line [[@LINE+1]]: divison by zero
        ld 1 DIV (2-2)
endif
        save "code.bin", start, P%
