; The code that pass 2 assembles, a unit of 20 bytes per byte, counts
; toward the bound on bytes held by the room its list takes: a loop that
; places a 61,440-byte text at one address on every turn overlaps itself,
; which only the memory image at the end would tell, so its code grows by
; 1.2 MB a turn. The list grows by doubling, and the run ends at the equs
; whose growth would pass 1073741824 bytes, in pass 2, with status 1, long
; before memory runs out (the memory cap turns a regression into a quick
; failure).
; UNSUPPORTED: sanitized
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: sh -c 'ulimit -v 3000000; %vorel %s; echo "status $?"' > out.txt 2> err.txt
; RUN: FileCheck --check-prefix=OUT --match-full-lines %s < out.txt
; RUN: FileCheck --match-full-lines --implicit-check-not={{.}} %s < err.txt

; OUT:vorel {{.*}}
; OUT-NEXT:status 1

t = "0123456789abcdef" * 3840
        for i, 1, 600
          org &1000
; CHECK:*** error in pass 2: file {{.*}}held-code.asm, line [[@LINE+1]]: values held exceed 1073741824 bytes (runaway loop?)
          equs t
        next
