; The input file is named as it was given where only that name reaches it:
; /dev/stdin on a pipe, whose link names no file, is refused as no regular
; file (sources are read from regular files), under that name; /dev/stdin
; on a file is that file, read and shown under its own name; a file that
; is gone but still open on a descriptor is read through the descriptor's
; name.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: cat %s | not %vorel /dev/stdin > /dev/null 2> err.txt
; RUN: FileCheck --check-prefix=PIPE --match-full-lines --implicit-check-not={{.}} %s < err.txt
; PIPE: *** error in pass 1: failed to open source file '/dev/stdin': not a regular file

; RUN: %vorel -v /dev/stdin < %s | FileCheck --check-prefix=FILE %s
; FILE: Parsing "{{/.*}}input-file.asm"
; FILE: Saving memory block [&2000, &2001)

; RUN: cp %s gone.asm
; RUN: sh -c 'exec 3< gone.asm; rm gone.asm; exec %vorel -v /dev/fd/3' | FileCheck --check-prefix=GONE %s
; GONE: Parsing "/dev/fd/3"
; GONE: Saving memory block [&2000, &2001)

        org &2000
        nop
        save "/dev/null", &2000, P%
