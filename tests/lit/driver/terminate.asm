; SIGTERM and SIGHUP end a run that waits to write (here while the listing's
; temporary file exists) without a report of the run's own: the temporary
; file is removed, the outputs written before stay complete, those not yet
; written keep their old contents, and the process ends by the signal, as
; the parent sees. A SIGHUP that the run was started to ignore (nohup)
; stays ignored, and so does a SIGINT (a script's background job).
; RUN: rm -rf %t && mkdir -p %t
; RUN: timeout 60 python3 %S/Inputs/terminate.py TERM %vorel %s %t | FileCheck --check-prefixes=CHECK,TERM %s
; RUN: rm -rf %t && mkdir -p %t
; RUN: timeout 60 python3 %S/Inputs/terminate.py HUP %vorel %s %t | FileCheck --check-prefixes=CHECK,HUP %s
; RUN: rm -rf %t && mkdir -p %t
; RUN: timeout 60 python3 %S/Inputs/terminate.py NOHUP %vorel %s %t | FileCheck --check-prefixes=CHECK,NOHUP %s
; RUN: rm -rf %t && mkdir -p %t
; RUN: timeout 60 python3 %S/Inputs/terminate.py NOINT %vorel %s %t | FileCheck --check-prefixes=CHECK,NOINT %s

; CHECK: waiting with 1 temporary file
; NOHUP-NEXT: after SIGHUP: running
; TERM-NEXT: status SIGTERM
; HUP-NEXT: status SIGHUP
; NOHUP-NEXT: status SIGTERM
; NOINT-NEXT: after SIGINT: running
; NOINT-NEXT: status SIGTERM
; CHECK-NEXT: stderr ''
; CHECK-NEXT: temporary files []
; CHECK-NEXT: code.bin new
; CHECK-NEXT: code.bin.inf new
; CHECK-NEXT: e.txt new
; CHECK-NEXT: x.lst old
; CHECK-NEXT: y.map old

        org &2000
.start
        for i, 0, PAD : print : next
        nop
        save "code.bin", start, *
        export "e.txt"
