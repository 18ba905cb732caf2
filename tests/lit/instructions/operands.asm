; Operand bytes: the low 8 bits of one-byte operands without a range
; check, the 16-bit form of absolute operands, and truncation toward zero.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: printf '\251\054\251\377\251\001\251\101\261\064\245\377' > want
; RUN: printf '\255\377\377\255\064\022\255\064\022\251\376' >> want
; RUN: cmp code.bin want

big = 65536 + &1234
        org &2000
.start
        lda #300         ; 44
        lda #-1          ; 255
        lda #1.9         ; 1
        lda #'A'         ; a character is an integer
        lda (&1234),y    ; one byte: &34
        lda &ff
        lda -1           ; absolute: ff ff
        lda big          ; 16 bits of 65536 + &1234, as pass 1 recorded
        lda &1234
        lda #-2.7        ; -2
.end
        save "code.bin", start, end
