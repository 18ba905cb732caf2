; hello.asm - prints a greeting through the operating system's character
; output routine, then returns. Assemble with:  vorel hello.asm
oswrch = &FFEE
osnewl = &FFE7

        org &1900
.start
        ldx #0
.loop   lda message,x
        beq done
        jsr oswrch
        inx
        bne loop
.done   jsr osnewl
        rts

.message
        equs "Hello from vorel", 0
.end

        save "HELLO", start, end
