; A report written to a standard stream whose pipe nobody reads is written
; in a loop that takes a signal up between its writes: one SIGTERM ends the
; run at once, by that signal, also when it comes in the middle of a write
; that has moved part of the report.
; RUN: timeout 60 python3 %S/Inputs/stalled.py stdout %vorel %s | FileCheck %s
; RUN: timeout 60 python3 %S/Inputs/stalled.py stderr %vorel %s | FileCheck %s

; CHECK-NOT: still running
; CHECK: status SIGTERM

        org &1000
        for i, 0, 4095
.l      equb i
        next
        save "/dev/null", &1000, &2000
