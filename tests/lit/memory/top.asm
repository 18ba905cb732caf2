; Code and data may end exactly at &ffff: a three-byte instruction, a branch
; and an immediate-mode instruction ending there, a one-byte instruction and
; a one-byte equb there, and an incbin whose last byte lands there. A label
; after each holds &10000; at the top, skip 0, an align that moves nothing
; and an empty equs are accepted; skip and align may reach the top exactly;
; the logical counter alone may also stand at the top. clear frees the top
; again between the cases.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: printf 'VWXYZ' > five.bin
; RUN: %vorel %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: FileCheck %s --match-full-lines < out.txt
; RUN: printf '\114\064\022' > want && cmp jmp.bin want
; RUN: printf '\320\200\251\001' > want && cmp two.bin want
; RUN: printf '\352' > want && cmp nop.bin want
; RUN: printf '\245' > want && cmp equb.bin want
; RUN: printf 'XYZ' > want && cmp incbin.bin want
; RUN: printf '\001\002' > want && cmp logical.bin want

; CHECK: 65536 65536 65536 65536 65536
; CHECK-NEXT: 65536 65536 65536 65536
; CHECK-NEXT: 65536 8194

        org &fffd
        jmp &1234                ; its high byte at &ffff
.after_jmp
        save "jmp.bin", &fffd, P%
        clear &fffd, &10000

        org &fffc
        bne &ff7e                ; measured from &fffe
        lda #1                   ; its operand at &ffff
.after_two
        save "two.bin", &fffc, P%
        clear &fffc, &10000

        org &ffff
        nop
.after_nop
        save "nop.bin", &ffff, P%
        clear &ffff, &10000

        org &ffff
        equb &a5
.after_equb
        skip 0                   ; nothing moves at the top
        align 256                ; &10000 is already a multiple
        equs ""                  ; no byte
.still_top
        save "equb.bin", &ffff, P%
        clear &ffff, &10000

        org &fffd
        incbin "five.bin", 2     ; the last three bytes
.after_incbin
        save "incbin.bin", &fffd, P%

        org &ff00
        skip 256
.skipped
        org &ff01
        align 256
.aligned

        org &2000, &fffe         ; only the logical counter reaches the top
        equb 1, 2
.logical
        save "logical.bin", &2000, P%

        print after_jmp, " ", after_two, " ", after_nop, " ", after_equb, " ", still_top
        print after_incbin, " ", skipped, " ", aligned, " ", logical
        print @, " ", P%
