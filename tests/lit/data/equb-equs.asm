; equb and equs: a byte per number (its low 8 bits) or per character, the
; forward-referenced operand for which pass 1 reserved one byte, and the
; pass-1 value compared by integer part.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: printf '\054\377\002\376\101\101\102\065\001\101\102\003\351\004\132\002' > want
; RUN: cmp code.bin want

        org &2000
.start
        equb 300, -1, 2.9, -2.5
        equs 65, "AB", ""
        EQUB "5"
        equb 1, "AB", 3
        equs "é"          ; a character below 256 is its own byte
        equb fwd_num      ; one byte reserved, then filled in pass 2
        equs fwd_text
        equb 2.2 - 0.5 * defined("later")   ; 2.2 then 2.7: the same integer part
.later
.end
        save "code.bin", start, end
fwd_num = &104
fwd_text = "Z"
