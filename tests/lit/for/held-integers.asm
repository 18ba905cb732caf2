; The bound on the bytes of values held counts big integers by their limbs:
; 512 integers of 2 MiB, each kept by its iteration's scope and read twice,
; hold exactly 1073741824 bytes and pass; the 513th passes the bound and
; ends the run with status 1 at its first use (see held-texts.asm).
; UNSUPPORTED: sanitized
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: sh -c 'ulimit -v 3000000; %vorel %s; echo "status $?"' > out.txt 2> err.txt
; RUN: FileCheck --check-prefix=OUT --match-full-lines %s < out.txt
; RUN: FileCheck --match-full-lines --implicit-check-not={{.}} %s < err.txt

; OUT:vorel {{.*}}
; OUT:512
; OUT-NEXT:513
; OUT-NEXT:status 1
        for i, 1, 1000
          y = 1 << 16777215
          print i
; CHECK:*** error in pass 2: file {{.*}}held-integers.asm, line [[@LINE+1]]: values held exceed 1073741824 bytes (runaway loop?)
          assert y, y
        next
