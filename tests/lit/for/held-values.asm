; The bytes of the texts and big integers a run holds are bounded: a loop
; whose every iteration keeps a large value ends with a clear message and
; status 1 once more than 1073741824 bytes are held, long before memory runs
; out (the memory cap turns a regression into a quick failure). The count is
; exact: 67 texts of 16000000 bytes pass and the 68th does not; 512
; integers of 2 MiB hold exactly the bound, each read twice, and the 513th
; passes it.
; UNSUPPORTED: sanitized
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: sh -c 'ulimit -v 3000000; %vorel -D CASE=1 %s; echo "status $?"' > out.1 2> err.1
; RUN: FileCheck --check-prefix=S1 --match-full-lines %s < out.1
; RUN: FileCheck --check-prefix=E1 --match-full-lines --implicit-check-not={{.}} %s < err.1
; RUN: sh -c 'ulimit -v 3000000; %vorel -D CASE=2 %s; echo "status $?"' > out.2 2> err.2
; RUN: FileCheck --check-prefix=S2 --match-full-lines %s < out.2
; RUN: FileCheck --check-prefix=E2 --match-full-lines --implicit-check-not={{.}} %s < err.2

; S1:vorel {{.*}}
; S1-COUNT-67:16000000
; S1-NEXT:status 1
if CASE = 1
for i,1,400
  y = "ab"*8000000
; E1:*** error in pass 2: file {{.*}}held-values.asm, line [[@LINE+1]]: values held exceed 1073741824 bytes (runaway loop?)
  print len(y)
next
endif

; S2:vorel {{.*}}
; S2:512
; S2-NEXT:513
; S2-NEXT:status 1
if CASE = 2
        for i, 1, 1000
          y = 1 << 16777215
          print i
; E2:*** error in pass 2: file {{.*}}held-values.asm, line [[@LINE+1]]: values held exceed 1073741824 bytes (runaway loop?)
          assert y, y
        next
endif
