; The values of one expression are bounded as the values a run keeps are:
; what its names are replaced by and what waits on the operand stack, at
; once, may hold 1073741824 bytes. Each result has a bound of its own, but
; one line can hold many. A name used 600 times copies its 2 MiB integer for
; every use, and the stack copies the operands it pushes: the run ends
; before the first product is tried. 70 nested comparisons each wait with a
; text of 16000000 bytes: 67 pass, the 68th ends the run. Either ends with a
; clear message and status 1 long before memory runs out (the memory cap
; turns a regression into a quick failure).
; UNSUPPORTED: sanitized
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: sh -c 'ulimit -v 3000000; %vorel -D CASE=1 %s; echo "status $?"' > out1.txt 2> err1.txt
; RUN: FileCheck --check-prefix=OUT --match-full-lines %s < out1.txt
; RUN: FileCheck --check-prefix=C1 --match-full-lines --implicit-check-not={{.}} %s < err1.txt
; RUN: sh -c 'ulimit -v 3000000; %vorel -D CASE=2 %s; echo "status $?"' > out2.txt 2> err2.txt
; RUN: FileCheck --check-prefix=OUT --match-full-lines %s < out2.txt
; RUN: FileCheck --check-prefix=C2 --match-full-lines --implicit-check-not={{.}} %s < err2.txt

; OUT:vorel {{.*}}
; OUT-NEXT:status 1

a = 1 << 16777215

if CASE = 1
; C1:*** error in pass 2: file {{.*}}expression-bytes.asm, line [[@LINE+1]]: expression values exceed 1073741824 bytes
        print (a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a) > 0
else
; C2:*** error in pass 2: file {{.*}}expression-bytes.asm, line [[@LINE+1]]: expression values exceed 1073741824 bytes
        print ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < ("0123456789abcdef" * 1000000 < 1))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))
endif
