; incbin reads a file to its end rather than trusting the size the file
; system gives, so a pseudo-file of /proc gives its real content (its size
; reads 0), slices included. A FIFO is refused at once; a name holding a NUL
; byte is refused, never cut short at the NUL.
; RUN: rm -rf %t && mkdir -p %t && cd %t && mkfifo fifo.bin
; RUN: %vorel -D CASE=0 %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: FileCheck --check-prefix=STATUS --match-full-lines %s < status.bin
; STATUS: Name:{{.}}vorel
; STATUS: Pid:{{.*}}
; RUN: printf 'vorel' > want
; RUN: cmp slice.bin want
; RUN: timeout 30 %errcases %s 1 2
;
; RUN: printf 'keep' > a
; RUN: printf 'incbin "a\000b"\n' > nul.asm
; RUN: not %vorel nul.asm 2> err.txt
; RUN: FileCheck --check-prefix=NUL --match-full-lines %s < err.txt
; NUL: *** error in pass 1: file {{.*}}nul.asm, line 1: failed to open binary file '{{.*}}/a\x00b': invalid file name

        org &2000
.status
        incbin "/proc/self/status"
.slice
        incbin "/proc/self/status", 6, 5        ; "Name:" and a tab come first
.end
        save "status.bin", status, slice
        save "slice.bin", slice, end

if CASE = 1
; C1: *** error in pass 1: file {{.*}}special-files.asm, line [[@LINE+1]]: failed to open binary file '{{.*}}/fifo.bin': not a regular file
        incbin "fifo.bin"
elif CASE = 2
; C2: *** error in pass 1: file {{.*}}special-files.asm, line [[@LINE+1]]: start offset for 'incbin' directive is invalid
        incbin "/proc/self/status", 1000000
endif
