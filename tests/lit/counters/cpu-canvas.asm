; cpu and canvas in pass 2: the canvas in force when a save runs fills the
; unwritten cells, and before the first canvas of pass 2 that is the value
; pass 1 left; cpu 1.5 counts as 1.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: printf '\377\377\001\377' > want1
; RUN: cmp first.bin want1
; RUN: printf '\125\125\001\125' > want2
; RUN: cmp second.bin want2
; RUN: printf '\200\376' > want3
; RUN: cmp cpu.bin want3

        org &2002
        equb 1
        save "first.bin", &2000, &2004    ; the last canvas of pass 1: 255
        canvas &55
        save "second.bin", &2000, &2004
        cpu 1.5
        org &3000
.loop   bra loop
        save "cpu.bin", &3000, &3002
        canvas 255
