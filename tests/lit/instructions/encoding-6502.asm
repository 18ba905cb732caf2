; Every addressing mode of the 6502, an undocumented opcode, and the
; processor kept with each instruction: the code before the switch to the
; 65C02 is laid out with the 6502's table, although the processor in force
; when pass 2 starts is the 65C02 that pass 1 left.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: printf '\251\022\245\022\265\022\266\022\255\064\022\275\064\022\271\064\022' > want
; RUN: printf '\241\022\261\022\154\064\022\012\352\140\247\022\317\064\022\023\022' >> want
; RUN: printf '\255\022\000\314\000\001' >> want
; RUN: cmp code.bin want

        org &2000
.start
        lda #&12
        lda &12
        lda &12,x
        ldx &12,y
        lda &1234
        lda &1234,x
        lda &1234,y
        lda (&12,x)
        lda (&12),y
        jmp (&1234)
        asl a
        nop
        rts
        lax &12          ; undocumented
        dcp &1234
        slo (&12),y
        lda! &12         ; forced absolute
        cpy 256
.end
        save "code.bin", start, end
        cpu 1
