; A save's block and its .inf file are placed as one: when placing the .inf
; file fails after the block is in place, the block is put back as it was,
; and the run ends with the .inf file's report and status 1. The block by
; name (renamed over) and through a descriptor's name (rewritten in place);
; the .inf file's rename fails.
; REQUIRES: strace
; RUN: rm -rf %t && mkdir -p %t
; RUN: timeout 120 python3 %S/Inputs/faults.py %vorel %S/outputs.asm %t rename pair | FileCheck --check-prefixes=CHECK,RENAME %s
; RUN: rm -rf %t && mkdir -p %t
; RUN: timeout 120 python3 %S/Inputs/faults.py %vorel %S/outputs.asm %t fd pair | FileCheck --check-prefixes=CHECK,FD %s

; RENAME: rename: {{[0-9]+}} calls, 1 runs
; FD: fd: {{[0-9]+}} calls, 1 runs
; CHECK-NEXT: rename error=EIO: status 1, code.bin old, code.bin.inf old
; CHECK-NEXT: *** error in pass 2: file {{.*}}source.asm, line {{[0-9]+}}: failed to write to target .INF file '{{.*}}/code.bin.inf': Input/output error
; CHECK-NOT: violation
