; A save or export whose name holds a NUL byte is refused with the usual
; message, before any file is written: nothing is cut short at the NUL. A
; FIFO is opened as the shell opens it: the save waits for a reader that
; comes later, and one with a reader gets the block.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: printf 'keep' > a && cp a want
; RUN: printf 'save "a\000b", 0, 1\n' > save.asm
; RUN: not %vorel -v save.asm > out.txt 2> err.txt
; RUN: FileCheck --check-prefix=SAVE --match-full-lines %s < err.txt
; SAVE: *** error in pass 2: file {{.*}}save.asm, line 1: failed to write to target file '{{.*}}/a\x00b': invalid file name
; RUN: not grep Saving out.txt
; RUN: printf 'export "a\000b"\n' > export.asm
; RUN: not %vorel export.asm 2> err.txt
; RUN: FileCheck --check-prefix=EXPORT --match-full-lines %s < err.txt
; EXPORT: *** error in pass 2: file {{.*}}export.asm, line 1: failed to open file '{{.*}}/a\x00b' for export: invalid file name
; RUN: cmp a want
; RUN: ls | FileCheck --check-prefix=FILES --match-full-lines %s
; FILES: a
; FILES-NEXT: err.txt
; FILES-NEXT: export.asm
; FILES-NEXT: out.txt
; FILES-NEXT: save.asm
; FILES-NEXT: want
;
; RUN: mkfifo late.bin
; RUN: timeout 20 sh -c 'timeout 10 cat late.bin > late.got & %vorel -D CASE=1 %s > /dev/null; s=$?; wait; exit $s'
; RUN: printf '\352\000\140' > want.bin
; RUN: cmp late.got want.bin
;
; RUN: python3 -c "import os, subprocess, sys; os.mkfifo('pipe.bin'); r = os.open('pipe.bin', os.O_RDONLY | os.O_NONBLOCK); status = subprocess.run([sys.argv[1], '-D', 'CASE=2', sys.argv[2]], stdout=subprocess.DEVNULL).returncode; sys.stdout.buffer.write(os.read(r, 100)); sys.exit(status)" %vorel %s > got.bin
; RUN: printf '\352\000\140' > want.bin
; RUN: cmp got.bin want.bin

        org &2000
.start
        nop
        brk
        rts
.end
if CASE = 1
        save "late.bin", start, end
elif CASE = 2
        save "pipe.bin", start, end
endif
