; Whatever fails or stops a run, every output ends as its old bytes or its
; new bytes: a fault (EIO, ENOSPC, EFBIG, SIGTERM, SIGINT) is injected into
; each call of a run that touches its files, one fault a run, over older
; versions of a saved block with its .inf file, an export file, a listing
; and a sourcemap; the block and its .inf file always come from one run, no
; temporary file is left, and the status tells the truth (see
; Inputs/faults.py). Through temporary files renamed over the outputs, and
; in place through descriptor names.
; REQUIRES: strace
; RUN: rm -rf %t && mkdir -p %t
; RUN: timeout 600 python3 %S/Inputs/faults.py %vorel %s %t rename | FileCheck --check-prefixes=CHECK,RENAME %s
; RUN: rm -rf %t && mkdir -p %t
; RUN: timeout 600 python3 %S/Inputs/faults.py %vorel %s %t fd | FileCheck --check-prefixes=CHECK,FD %s

; RENAME: rename: {{[0-9]+}} calls, {{[0-9]+}} runs
; FD: fd: {{[0-9]+}} calls, {{[0-9]+}} runs
; CHECK-NOT: violation
; CHECK: error=EIO ends some runs: yes
; CHECK-NEXT: error=ENOSPC ends some runs: yes
; CHECK-NEXT: signal=SIGTERM ends some runs: yes
; CHECK-NEXT: signal=SIGINT ends some runs: yes
; CHECK-NEXT: error=EFBIG ends some runs: yes

        org &2000
.start
        macro twice x : lda #x : lda #x : endmacro
        twice VER
size = VER * 3
name = "v" + STR$(VER)
        for i, 1, 20 * VER : sta &3000 + i : next
.end
        save BIN, start, end
        export EXP
