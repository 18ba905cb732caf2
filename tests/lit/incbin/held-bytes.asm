; The slices that incbin keeps for pass 2 count toward the bound on bytes
; held: a loop that includes a 61,440-byte file on every turn, and clears
; what it placed, keeps a copy per turn. 17,476 copies pass; the 17,477th
; would pass 1073741824 bytes and ends the run at the incbin, in pass 1,
; with status 1, long before memory runs out (the memory cap turns a
; regression into a quick failure).
; UNSUPPORTED: sanitized
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: python3 -c "import sys; sys.stdout.buffer.write(bytes(range(256)) * 240)" > d60k.bin
; RUN: sh -c 'ulimit -v 3000000; %vorel %s; echo "status $?"' > out.txt 2> err.txt
; RUN: FileCheck --check-prefix=OUT --match-full-lines %s < out.txt
; RUN: FileCheck --match-full-lines --implicit-check-not={{.}} %s < err.txt

; OUT:vorel {{.*}}
; OUT-NEXT:status 1

        for i, 1, 20000
          org &1000
; CHECK:*** error in pass 1: file {{.*}}held-bytes.asm, line [[@LINE+1]]: values held exceed 1073741824 bytes (runaway loop?)
          incbin "d60k.bin"
          clear &1000, &10000
        next
