; Each iteration goes on with the rest of its `for` line: a rest that a
; macro call rewrites runs again in every iteration, a line that ends with
; its `for` adds nothing, also while other lines of the body are rewritten
; meanwhile. Entries keep their own line numbers: a fault in pass 2 in a
; later iteration names the body line it comes from.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel -D CASE=0 %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: od -An -tx1 -v code.bin | FileCheck --check-prefix=BYTES %s
; RUN: %errcases %s 1

; BYTES:      10 11 01 20 21 02 30 31 03 01 02 01 02 02 03 01
; BYTES-NEXT: 02 aa

        macro pair v : equb v, v + 1 : endmacro
        org &1000
.start
        for i, 1, 3 : pair i * 16
          equb i
        next
        for i, 1, 2
          pair i
          for j, 1, 2 : equb j : next
        next
        for k, 0, 1 : next
        equb &aa
.end
        save "code.bin", start, end

if CASE = 1
        org &2000
        for i, 0, 2
          if i = 2 : org &2000 : endif

; C1: *** error in pass 2: file {{.*}}loop-line-rest.asm, line [[@LINE+1]]: overwriting code/data at &2000
          equb i
        next
endif
