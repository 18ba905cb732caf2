; A listing or sourcemap that cannot be written completely (here at the
; file size limit) leaves the previous file as it was and no temporary file.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: printf 'old listing' > x.lst && printf 'old map' > y.map
; RUN: not sh -c "trap '' XFSZ; ulimit -f 16; exec %vorel -l x.lst %s" > /dev/null 2> err.txt
; RUN: FileCheck --check-prefix=LST --match-full-lines %s < err.txt
; LST: *** error in pass 2: failed to write listing file '{{.*}}/x.lst': File too large
; RUN: not sh -c "trap '' XFSZ; ulimit -f 16; exec %vorel -s y.map %s" > /dev/null 2> err.txt
; RUN: FileCheck --check-prefix=MAP --match-full-lines %s < err.txt
; MAP: *** error in pass 2: failed to write sourcemap file '{{.*}}/y.map': File too large
; A listing rewritten in place (here reached through a descriptor's name)
; has its room reserved before the old content is touched: one that cannot
; fit leaves the old content whole.
; RUN: not sh -c "trap '' XFSZ; ulimit -f 16; exec %vorel -l /dev/fd/3 %s 3<> x.lst" > /dev/null 2> err.txt
; RUN: FileCheck --check-prefix=LST --match-full-lines %s < err.txt
; RUN: printf 'old listing' | cmp - x.lst && printf 'old map' | cmp - y.map
; RUN: ls -A | FileCheck --check-prefix=FILES --match-full-lines %s
; FILES: err.txt
; FILES-NEXT: x.lst
; FILES-NEXT: y.map

        org 0
        for i, 0, 8191
.l      equb i
        next
