; Output files are written beside their target and take its place only when
; complete: a save or export that fails half way (here at the file size
; limit) leaves the previous files as they were and no temporary file. A
; replaced file keeps its permissions; a new one gets those of the mask.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: printf 'old' > big.bin && printf 'old.inf' > big.bin.inf && printf 'old' > e.txt
; RUN: cp big.bin want.bin && cp big.bin.inf want.inf && cp e.txt want.txt
; RUN: not sh -c "trap '' XFSZ; ulimit -f 16; exec %vorel -D CASE=1 %s" 2> err.txt
; RUN: FileCheck --check-prefix=SAVE --match-full-lines %s < err.txt
; SAVE: *** error in pass 2: file {{.*}}atomic.asm, line {{[0-9]+}}: failed to write to target file '{{.*}}/big.bin': File too large
; RUN: not sh -c "trap '' XFSZ; ulimit -f 16; exec %vorel -D CASE=2 %s" 2> err.txt
; RUN: FileCheck --check-prefix=EXPORT --match-full-lines %s < err.txt
; EXPORT: *** error in pass 2: file {{.*}}atomic.asm, line {{[0-9]+}}: failed to write export file '{{.*}}/e.txt': File too large
; A block rewritten in place (through a descriptor's name) that cannot fit
; leaves the old file whole, not cut.
; RUN: not sh -c "trap '' XFSZ; ulimit -f 16; exec %vorel -D CASE=4 %s 3<> big.bin" 2> err.txt
; RUN: FileCheck --check-prefix=SAVE --match-full-lines %s < err.txt
; RUN: cmp big.bin want.bin && cmp big.bin.inf want.inf && cmp e.txt want.txt
; RUN: ls -A | FileCheck --check-prefix=FILES --match-full-lines %s
; FILES: big.bin
; FILES-NEXT: big.bin.inf
; FILES-NEXT: e.txt
; FILES-NEXT: err.txt
; FILES-NEXT: want.bin
; FILES-NEXT: want.inf
; FILES-NEXT: want.txt
;
; RUN: chmod 640 big.bin && rm big.bin.inf
; RUN: sh -c "umask 077; exec %vorel -D CASE=3 %s" > out.txt
; RUN: stat -c '%%a %%s %%n' big.bin big.bin.inf | FileCheck --check-prefix=MODES --match-full-lines %s
; MODES: 640 16 big.bin
; MODES-NEXT: 600 30 big.bin.inf
; RUN: ls -A | FileCheck --check-prefix=AFTER --match-full-lines %s
; AFTER: big.bin
; AFTER-NEXT: big.bin.inf
; AFTER-NEXT: e.txt

if CASE = 1
        save "big.bin", 0, &10000
elif CASE = 2
        big = "x" * 100000
        export "e.txt"
elif CASE = 3
        save "big.bin", 0, 16
elif CASE = 4
        save "/dev/fd/3", 0, &10000
endif
