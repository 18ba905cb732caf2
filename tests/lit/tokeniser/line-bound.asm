; A source line may hold 8388608 bytes, its line end not counted: one byte
; more ends the run at that line, as soon as that much of it is read. The
; bound keeps what one line can cost within the bound on bytes held, as a
; line of many tokens takes up to 90 bytes of memory a byte. Lines far past
; it, as 50 MiB of NUL bytes or 100 MiB of colons are, end the run within a
; few megabytes (the memory cap turns a regression into a quick failure).
; UNSUPPORTED: sanitized
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: python3 -c "import sys; sys.stdout.write('nop\n;' + 'x' * 8388607 + '\r\nnop\n')" > at.asm
; RUN: sh -c 'ulimit -v 200000; %vorel at.asm; echo "status $?"' > out.txt 2> err.txt
; RUN: FileCheck --check-prefix=AT --match-full-lines %s < out.txt
; RUN: FileCheck --check-prefix=WARN --match-full-lines %s < err.txt
; RUN: python3 -c "import sys; sys.stdout.write('nop\n;' + 'x' * 8388608 + '\r\nnop\n')" > past.asm
; RUN: sh -c 'ulimit -v 200000; %vorel past.asm; echo "status $?"' > out.txt 2> err.txt
; RUN: FileCheck --check-prefix=FAIL --match-full-lines %s < out.txt
; RUN: FileCheck --check-prefix=PAST --match-full-lines %s < err.txt
; RUN: truncate -s 50M nul.asm
; RUN: sh -c 'ulimit -v 200000; %vorel nul.asm; echo "status $?"' > out.txt 2> err.txt
; RUN: FileCheck --check-prefix=FAIL --match-full-lines %s < out.txt
; RUN: FileCheck --check-prefix=NUL --match-full-lines %s < err.txt
; RUN: python3 -c "import sys; sys.stdout.write('nop\n' + ':' * (100 << 20))" > colons.asm
; RUN: sh -c 'ulimit -v 200000; %vorel colons.asm; echo "status $?"' > out.txt 2> err.txt
; RUN: FileCheck --check-prefix=FAIL --match-full-lines %s < out.txt
; RUN: FileCheck --check-prefix=COLONS --match-full-lines %s < err.txt

; AT:vorel {{.*}}
; AT-NEXT:status 0
; WARN:*** warning in pass 2: no 'save' directive found
; FAIL:vorel {{.*}}
; FAIL-NEXT:status 1
; PAST:*** error in pass 1: file {{.*}}/past.asm, line 2: source line longer than 8388608 bytes
; NUL:*** error in pass 1: file {{.*}}/nul.asm, line 1: source line longer than 8388608 bytes
; COLONS:*** error in pass 1: file {{.*}}/colons.asm, line 2: source line longer than 8388608 bytes
