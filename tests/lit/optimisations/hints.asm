; -O: every hint with its exact message, in address order, after the header;
; the same hints on either processor; with -v the statistics come first.
; RUN: %vorel -O -D C=0 %s 2> %t.err | FileCheck --check-prefixes=O,CHECK --match-full-lines --strict-whitespace %s
; RUN: FileCheck --check-prefix=W --match-full-lines --implicit-check-not={{.}} %s < %t.err
; RUN: %vorel -O -D C=1 %s 2> /dev/null | FileCheck --check-prefixes=O,CHECK --match-full-lines --strict-whitespace %s
; RUN: %vorel -v -O -D C=0 %s 2> /dev/null | FileCheck --check-prefixes=V,CHECK --match-full-lines --strict-whitespace %s

; O:vorel v0.18 (0012) - {{.*}}
; O-EMPTY:
; V:Assembling "{{.*}}/hints.asm"
; V-EMPTY:
; V-NEXT:#################### STATS ####################
; V-EMPTY:
; V-NEXT:Total bytes assembled: &007b (123)
; V-NEXT:  Code bytes: &0076 (118) 95.93%
; V-NEXT:  Data bytes: &0005 (5) 4.07%
; V-EMPTY:
; CHECK-NEXT:#################### OPTIMISATIONS ####################
; CHECK-EMPTY:

macro swap
        tay
        tya
endmacro

        cpu C
        org &1000
; The first instruction completes no pair, but may give a compare hint.
; CHECK-NEXT:# info: file {{.*}}/hints.asm, line [[@LINE+1]]: possible optimisation: cmp #&00 really necessary?
        cmp #0
; A label on the rts does not part the pair.
; CHECK-NEXT:# info: file {{.*}}/hints.asm, line [[@LINE+1]]: possible optimisation: replace jsr+rts with jmp
        jsr sub : .back rts
; CHECK-NEXT:# info: file {{.*}}/hints.asm, line [[@LINE+1]]: possible optimisation: pha+pla redundant?
        pha : pla
; A pair on two lines names the line of its first instruction; a cpu
; directive between the two does not part them.
; CHECK-NEXT:# info: file {{.*}}/hints.asm, line [[@LINE+1]]: possible optimisation: php+plp redundant?
        php
        cpu 1 - C
        plp
; Overlapping pairs: two hints.
; CHECK-NEXT:# info: file {{.*}}/hints.asm, line [[@LINE+2]]: possible optimisation: tax+txa redundant?
; CHECK-NEXT:# info: file {{.*}}/hints.asm, line [[@LINE+2]]: possible optimisation: txa+tax redundant?
        tax
        txa : tax
; CHECK-NEXT:# info: file {{.*}}/hints.asm, line [[@LINE+1]]: possible optimisation: tay+tya redundant?
        tay
        tya
        nop
; CHECK-NEXT:# info: file {{.*}}/hints.asm, line [[@LINE+1]]: possible optimisation: tya+tay redundant?
        tya : tay
; CHECK-NEXT:# info: file {{.*}}/hints.asm, line [[@LINE+2]]: possible optimisation: tsx+txs redundant?
; CHECK-NEXT:# info: file {{.*}}/hints.asm, line [[@LINE+1]]: possible optimisation: txs+tsx redundant?
        tsx : txs : tsx
; Code from a macro carries the line of the call.
; CHECK-NEXT:# info: file {{.*}}/hints.asm, line [[@LINE+1]]: possible optimisation: tay+tya redundant?
        swap
        nop

; No pair: the same instruction twice, data or a gap between the two.
        tay : tay : tsx : tsx : txa : txa
        pha : equb &48 : pla
        php : skip 1 : plp
        jsr sub : nop : rts
; Only the inner pair of pha pha pla pla.
        pha
; CHECK-NEXT:# info: file {{.*}}/hints.asm, line [[@LINE+1]]: possible optimisation: pha+pla redundant?
        pha
        pla
        pla

; Jumps: both distance bounds belong to the range.
; CHECK-NEXT:# info: file {{.*}}/hints.asm, line [[@LINE+1]]: possible optimisation: replace jmp with bxx (distance to target is 127 bytes)
.j1     jmp j1 + 129
.j2     jmp j2 + 130
; CHECK-NEXT:# info: file {{.*}}/hints.asm, line [[@LINE+1]]: possible optimisation: replace jmp with bxx (distance to target is -128 bytes)
.j3     jmp j3 - 126
.j4     jmp j4 - 127
; CHECK-NEXT:# info: file {{.*}}/hints.asm, line [[@LINE+1]]: possible optimisation: replace jmp with bxx (distance to target is -2 bytes)
.j5     jmp j5
; CHECK-NEXT:# info: file {{.*}}/hints.asm, line [[@LINE+1]]: possible optimisation: replace jmp with bxx (distance to target is 1 bytes)
        jmp P% + 3
        jmp (P%)
        cpu 1
        jmp (P%,x)
        cpu C

; Compares: only the immediate forms with 0 or &80, however written.
; CHECK-NEXT:# info: file {{.*}}/hints.asm, line [[@LINE+1]]: possible optimisation: cpx #&80 really necessary?
        cpx #&80
; CHECK-NEXT:# info: file {{.*}}/hints.asm, line [[@LINE+1]]: possible optimisation: cpy #&80 really necessary?
        cpy #eighty
; CHECK-NEXT:# info: file {{.*}}/hints.asm, line [[@LINE+1]]: possible optimisation: cmp #&80 really necessary?
        cmp #256 - 128
; CHECK-NEXT:# info: file {{.*}}/hints.asm, line [[@LINE+1]]: possible optimisation: cpx #&00 really necessary?
        cpx #0
; CHECK-NEXT:# info: file {{.*}}/hints.asm, line [[@LINE+1]]: possible optimisation: cpy #&00 really necessary?
        cpy #0
        cmp #1 : cmp #127 : cmp #255 : cpx #&7f : cpy #&81
        cmp 0 : cmp &80 : cpx 0 : cpx &80 : cpy 0 : cpy &80
; W-COUNT-2:*** warning in pass 2: file {{.*}}/hints.asm, line [[@LINE+3]]: instruction 'cmp' can be assembled 1 byte shorter in zeropage addressing mode
; W-COUNT-2:*** warning in pass 2: file {{.*}}/hints.asm, line [[@LINE+2]]: instruction 'cpx' can be assembled 1 byte shorter in zeropage addressing mode
; W-COUNT-2:*** warning in pass 2: file {{.*}}/hints.asm, line [[@LINE+1]]: instruction 'cpy' can be assembled 1 byte shorter in zeropage addressing mode
        cmp later0 : cmp later80 : cpx later0 : cpx later80 : cpy later0 : cpy later80
        equb &c9, 0, &e0, &80

.sub    rts
; CHECK-NOT:{{.}}
; W:*** warning in pass 2: no 'save' directive found

eighty = 128
later0 = 0
later80 = &80
