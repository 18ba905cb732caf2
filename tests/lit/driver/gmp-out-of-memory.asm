; Memory running out inside the arithmetic of huge integers is reported like
; every other shortage: "out of memory" and status 1, no abort. Each loop
; iteration keeps a 2 MB integer once pass 2 has evaluated it.
; UNSUPPORTED: sanitized
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: not sh -c 'ulimit -v 100000; exec %vorel %s' > out.txt 2> err.txt
; RUN: FileCheck --match-full-lines %s < err.txt

; CHECK: *** error in pass 2: file {{.*}}gmp-out-of-memory.asm, line 13: out of memory

        for i, 1, 100
x         = 1 << (16777216 - i)
          assert x
        next
