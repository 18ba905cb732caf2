; A file that `include` or `incbin` reaches through a descriptor's name is
; named as it was given: /dev/stdin on a pipe is refused as no regular file
; under that name, and on a file it is that file, read.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: echo nop | not %vorel -D CASE=1 %s > /dev/null 2> err.txt
; RUN: FileCheck --check-prefix=SOURCE --match-full-lines --implicit-check-not={{.}} %s < err.txt
; RUN: echo nop | not %vorel -D CASE=2 %s > /dev/null 2> err.txt
; RUN: FileCheck --check-prefix=BINARY --match-full-lines --implicit-check-not={{.}} %s < err.txt
; RUN: printf 'AB' > two.bin
; RUN: %vorel -D CASE=2 %s < two.bin
; RUN: od -An -tx1 out.bin | FileCheck --check-prefix=BYTES %s

; SOURCE: *** error in pass 1: failed to open source file '/dev/stdin': not a regular file
; BINARY: *** error in pass 1: file {{.*}}descriptor-names.asm, line {{[0-9]+}}: failed to open binary file '/dev/stdin': not a regular file
; BYTES: 41 42

        org &2000
        if CASE = 1
          include "/dev/stdin"
        else
          incbin "/dev/stdin"
        endif
        save "out.bin", &2000, P%
