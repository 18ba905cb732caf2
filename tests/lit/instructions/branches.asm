; Branch displacements from the logical counter: to the next instruction,
; to itself, at both limits, and with the code assembled to run elsewhere.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: printf '\320\000\320\376\320\177' > want
; RUN: python3 -c "import sys; sys.stdout.buffer.write(b'\xea' * 127)" >> want
; RUN: printf '\320\200\360\002\352\352' >> want
; RUN: cmp code.bin want

        org &2000, &8000  ; placed at &2000, runs at &8000
.start
        bne next
.next
.self   bne self
        bne far          ; next instruction + 127
        nop
.back
        for i, 1, 126
          nop
        next
.far
        bne back         ; next instruction - 128
        beq skip2
        nop
        nop
.skip2
.end
        save "code.bin", &2000, &2000 + (end - start)
