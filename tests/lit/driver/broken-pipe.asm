; The reader of the standard output stream is gone before the run starts.
; The error report flushes what stdout holds first, which meets the broken
; pipe while the export's temporary file exists: the run still unwinds and
; removes it, the old export file stays as it was, and the process ends by
; SIGPIPE, as the parent sees. (Python gives its child SIGPIPE's default
; action back, as a shell does.)
; RUN: rm -rf %t && mkdir -p %t && cd %t && echo old > e.txt
; RUN: python3 -c "import os, subprocess, sys; r, w = os.pipe(); os.close(r); \
; RUN:   p = subprocess.run([sys.argv[1], sys.argv[2]], stdout=w, stderr=subprocess.PIPE); \
; RUN:   print('status', p.returncode); print(p.stderr.decode(), end='')" %vorel %s \
; RUN:   | FileCheck %s
; RUN: ls -a %t | FileCheck --check-prefix=FILES %s
; RUN: cat %t/e.txt | FileCheck --check-prefix=OLD %s

; CHECK: status -13
; CHECK-NEXT: *** error in pass 2: file {{.*}}broken-pipe.asm, line [[@LINE+5]]: cannot export 'local' (not a global)
; FILES-NOT: .vorel-
; OLD: old
        org &2000
.start  { .local nop }
        export "e.txt", local
