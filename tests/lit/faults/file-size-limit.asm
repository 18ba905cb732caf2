; Past the file size limit (ulimit -f) a write fails like any refused write,
; SIGXFSZ left to its default action by the shell: the run ends with the
; output's "failed to write ..." report and status 1, the old outputs whole
; and no temporary file left; through a temporary file, in place through a
; descriptor's name, and on the standard output stream.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: printf 'old' > big.bin && printf 'old.inf' > big.bin.inf && printf 'old listing' > x.lst
; RUN: cp big.bin want.bin && cp big.bin.inf want.inf && cp x.lst want.lst
; RUN: not sh -c "ulimit -f 16; exec %vorel -D CASE=1 %s" > out.txt 2> err.txt
; RUN: FileCheck --check-prefix=SAVE --match-full-lines %s < err.txt
; SAVE: *** error in pass 2: file {{.*}}file-size-limit.asm, line {{[0-9]+}}: failed to write to target file '{{.*}}/big.bin': File too large
; RUN: not sh -c "ulimit -f 16; exec %vorel -D CASE=2 %s 3<> big.bin" > out.txt 2> err.txt
; RUN: FileCheck --check-prefix=SAVE --match-full-lines %s < err.txt
; RUN: not sh -c "ulimit -f 16; exec %vorel -D CASE=3 -l x.lst %s" > out.txt 2> err.txt
; RUN: FileCheck --check-prefix=LST --match-full-lines %s < err.txt
; RUN: not sh -c "ulimit -f 16; exec %vorel -D CASE=3 -l /dev/fd/3 %s 3<> x.lst" > out.txt 2> err.txt
; RUN: FileCheck --check-prefix=LST --match-full-lines %s < err.txt
; LST: *** error in pass 2: failed to write listing file '{{.*}}/x.lst': File too large
; RUN: cmp big.bin want.bin && cmp big.bin.inf want.inf && cmp x.lst want.lst
; RUN: ls -A | FileCheck --check-prefix=FILES --match-full-lines %s
; FILES: big.bin
; FILES-NEXT: big.bin.inf
; FILES-NEXT: err.txt
; FILES-NEXT: out.txt
; FILES-NEXT: want.bin
; FILES-NEXT: want.inf
; FILES-NEXT: want.lst
; FILES-NEXT: x.lst
;
; The standard output stream in a file that reaches the limit: reported as
; for a full disk, what the stream took kept.
; RUN: not sh -c "ulimit -f 16; exec %vorel -D CASE=4 %s" > out.txt 2> err.txt
; RUN: FileCheck --check-prefix=STDOUT --match-full-lines %s < err.txt
; STDOUT: *** error in pass 2: failed to write to the standard output stream: File too large
; RUN: wc -c < out.txt | FileCheck --check-prefix=SIZE %s
; SIZE: 8192

if CASE = 1
        save "big.bin", 0, &10000
elif CASE = 2
        save "/dev/fd/3", 0, &10000
elif CASE = 3
        org 0
        for i, 0, 8191
.l      equb i
        next
        save "/dev/null", 0, 1
else
        for i, 1, 2000 : print "a line of text" : next
        save "/dev/null", 0, 1
endif
