; equw and equd: the low 16 or 32 bits of the integer part, low byte first.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: printf '\376\377\376\377\377\377\054\001\054\001\000\000\105\043\004\003\002\001' > want
; RUN: printf '\001\000\005\000\000\000\376\377\377\377' >> want
; RUN: cmp code.bin want

        org &2000
.start
        equw -2
        equd -2
        equw 300
        equd 300
        equw &12345
        equd (1 << 40) + &01020304
        equw 1.9
        equd (1 << 100) + 5
        EQUD -2.7
.end
        save "code.bin", start, end
