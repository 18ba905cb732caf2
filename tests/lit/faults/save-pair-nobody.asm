; The placing of a save's pair as one (see save-pair.asm) with both files
; rewritten in place (run as nobody over its own files in a folder of
; root's): when reserving the room for the .inf file, writing it, cutting
; it or closing it fails, the block, already rewritten, is put back.
; REQUIRES: strace, root
; RUN: rm -rf %t && mkdir -p %t && chmod 755 %t
; RUN: timeout 120 python3 %S/Inputs/faults.py %vorel %S/outputs.asm %t nobody pair | FileCheck %s
; The same with both files renamed over (nobody's own folder) but closed to
; its reads: the old block, kept under a second name, takes its name back.
; RUN: rm -rf %t && mkdir -p %t && chmod 755 %t
; RUN: timeout 120 python3 %S/Inputs/faults.py %vorel %S/outputs.asm %t writeonly pair | FileCheck --check-prefix=WRITEONLY %s

; CHECK: nobody: {{[0-9]+}} calls, 4 runs
; CHECK-NEXT: fallocate error=ENOSPC: status 1, code.bin old, code.bin.inf old
; CHECK-NEXT: *** error in pass 2: file {{.*}}source.asm, line {{[0-9]+}}: failed to write to target .INF file '{{.*}}/code.bin.inf': No space left on device
; CHECK-NEXT: pwrite64 error=ENOSPC: status 1, code.bin old, code.bin.inf old
; CHECK-NEXT: *** error in pass 2: file {{.*}}source.asm, line {{[0-9]+}}: failed to write to target .INF file '{{.*}}/code.bin.inf': No space left on device
; CHECK-NEXT: ftruncate error=EIO: status 1, code.bin old, code.bin.inf old
; CHECK-NEXT: *** error in pass 2: file {{.*}}source.asm, line {{[0-9]+}}: failed to write to target .INF file '{{.*}}/code.bin.inf': Input/output error
; CHECK-NEXT: close error=EIO: status 1, code.bin old, code.bin.inf old
; CHECK-NEXT: *** error in pass 2: file {{.*}}source.asm, line {{[0-9]+}}: failed to write to target .INF file '{{.*}}/code.bin.inf': Input/output error
; CHECK-NOT: violation

; WRITEONLY: writeonly: {{[0-9]+}} calls, 1 runs
; WRITEONLY-NEXT: rename error=EIO: status 1, code.bin old, code.bin.inf old
; WRITEONLY-NEXT: *** error in pass 2: file {{.*}}source.asm, line {{[0-9]+}}: failed to write to target .INF file '{{.*}}/code.bin.inf': Input/output error
; WRITEONLY-NOT: violation
