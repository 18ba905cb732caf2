; The faults of outputs.asm, with every output rewritten in place: the run
; is made as the user nobody in a folder of root's that it may not write, over
; files of its own (the .inf file included).
; REQUIRES: strace, root
; RUN: rm -rf %t && mkdir -p %t && chmod 755 %t
; RUN: timeout 600 python3 %S/Inputs/faults.py %vorel %S/outputs.asm %t nobody | FileCheck %s

; CHECK: nobody: {{[0-9]+}} calls, {{[0-9]+}} runs
; CHECK-NOT: violation
; CHECK: error=EIO ends some runs: yes
; CHECK-NEXT: error=ENOSPC ends some runs: yes
; CHECK-NEXT: signal=SIGTERM ends some runs: yes
; CHECK-NEXT: signal=SIGINT ends some runs: yes
; CHECK-NEXT: error=EFBIG ends some runs: yes
