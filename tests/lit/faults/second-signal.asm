; A second request to terminate, while the run has not taken the first up
; yet, ends the process at once by the signal, and the signal handler
; removes the temporary file of the export being written: the old export
; file stays, nothing else is left.
; REQUIRES: strace
; RUN: rm -rf %t && mkdir -p %t
; RUN: timeout 60 python3 %S/Inputs/second_signal.py %vorel %s %t | FileCheck %s

; CHECK: status SIGTERM
; CHECK-NEXT: temporary files []
; CHECK-NEXT: e.txt old

        org &2000
.start  nop
big = "x" * 100000
        save "/dev/null", start, *
        export "e.txt"
