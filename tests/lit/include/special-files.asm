; Only a regular file is read as a source: the input file or an included
; file that is a FIFO or a device is refused at once with the usual message
; (never opened, so the run cannot wait for a writer or read without end),
; and a name holding a NUL byte is refused, never cut short at the NUL.
; RUN: rm -rf %t && mkdir -p %t && cd %t && mkfifo fifo.asm
; RUN: not timeout 10 %vorel fifo.asm 2> err.txt
; RUN: FileCheck --check-prefix=INPUT --match-full-lines %s < err.txt
; INPUT: *** error in pass 1: failed to open source file '{{.*}}/fifo.asm': not a regular file
; RUN: timeout 30 %errcases %s 1 2 3
;
; RUN: printf 'print "cut at the NUL"\n' > a
; RUN: printf 'include "a\000b"\n' > nul.asm
; RUN: not %vorel nul.asm > out.txt 2> err.txt
; RUN: FileCheck --check-prefix=NUL --match-full-lines %s < err.txt
; NUL: *** error in pass 1: failed to open source file '{{.*}}/a\x00b': invalid file name
; RUN: not grep cut out.txt

if CASE = 1
; C1: *** error in pass 1: failed to open source file '{{.*}}/fifo.asm': not a regular file
        include "fifo.asm"
elif CASE = 2
; C2: *** error in pass 1: failed to open source file '/dev/zero': not a regular file
        include "/dev/zero"
elif CASE = 3
; C3: *** error in pass 1: failed to open source file '/dev/urandom': not a regular file
        include "/dev/urandom"
endif
