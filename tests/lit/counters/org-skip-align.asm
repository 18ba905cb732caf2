; org, skip and align move the counters in pass 2 as in pass 1; the cells
; they pass over take the canvas value, and labels follow LPC.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: printf '\001\000\000\002\000\000\000\000\003\020\011\004\000\000\000\005' > want
; RUN: cmp code.bin want

        org &2000
.start
        equb 1
        skip 2
        equb 2
        align 8          ; to &2008
        equb 3
        equw lpc_after   ; &0910: skip moved LPC like PC
        equb 4
        skip 0
        org * + 3        ; the single operand is evaluated for both counters
        equb 5
.end
        save "code.bin", start, end
        org &200, &900
        skip 16
.lpc_after
        align 1          ; already a multiple: no record, nothing moves
        org 300.7        ; truncated to 300
        assert * = 300 and @ = 300
        org &300, *      ; LPC takes PC's value before the directive
        assert @ = 300
