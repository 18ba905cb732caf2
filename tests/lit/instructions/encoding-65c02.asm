; The 65C02's own instructions and modes after "cpu 1", and the switch back.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: printf '\200\376\262\022\174\064\022\144\022\234\064\022\211\022\032\332\004\022\034\064\022' > want
; RUN: printf '\222\022\002\022\002' >> want
; RUN: cmp code.bin want

        org &3000
        cpu 1
.start
.self   bra self
        lda (&12)
        jmp (&1234,x)
        stz &12
        stz &1234
        bit #&12
        inc a
        phx
        tsb &12
        trb &1234
        sta (&12)
        dop #&12
        cpu 0
        jam          ; one byte on the 6502
.end
        save "code.bin", start, end
