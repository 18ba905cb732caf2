; The bytes of the texts and big integers a run holds are bounded: a loop
; whose every iteration keeps a large value ends with a clear message and
; status 1 once more than 1073741824 bytes are held, long before memory runs
; out (the memory cap turns a regression into a quick failure). Here each
; iteration's scope keeps its 16000000-byte text from the first use in pass
; 2: 67 of them pass, and the 68th ends the run at that use.
; UNSUPPORTED: sanitized
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: sh -c 'ulimit -v 3000000; %vorel %s; echo "status $?"' > out.txt 2> err.txt
; RUN: FileCheck --check-prefix=OUT --match-full-lines %s < out.txt
; RUN: FileCheck --match-full-lines --implicit-check-not={{.}} %s < err.txt

; OUT:vorel {{.*}}
; OUT-COUNT-67:16000000
; OUT-NEXT:status 1
for i,1,400
  y = "ab"*8000000
; CHECK:*** error in pass 2: file {{.*}}held-texts.asm, line [[@LINE+1]]: values held exceed 1073741824 bytes (runaway loop?)
  print len(y)
next
