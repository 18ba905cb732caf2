; A report to /dev/stdout whose pipe has lost its reader, with SIGPIPE
; ignored (Python starts its children so when told to keep its own
; signals): the write fails, and the failure names the report's file as
; given, once, with status 1.
; RUN: python3 -c "import os, subprocess, sys; r, w = os.pipe(); os.close(r); \
; RUN:   p = subprocess.run([sys.argv[1], '-l', '/dev/stdout', sys.argv[2]], stdout=w, \
; RUN:                      stderr=subprocess.PIPE, restore_signals=False); \
; RUN:   print('status', p.returncode); print(p.stderr.decode(), end='')" %vorel %s \
; RUN:   | FileCheck --match-full-lines --implicit-check-not={{.}} %s
; CHECK: status 1
; CHECK-NEXT: *** error in pass 2: failed to write listing file '/dev/stdout': Broken pipe

        org &1000
.here   nop
        save "/dev/null", here, P%
