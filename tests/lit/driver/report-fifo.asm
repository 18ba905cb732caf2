; A report to a FIFO is opened as the shell opens one: the run waits for a
; reader, which then gets the whole report, and a signal ends the wait at
; once (Ctrl-C with its report, SIGTERM by the signal), leaving the FIFO
; as it was.
; RUN: rm -rf %t && mkdir -p %t
; RUN: timeout 60 python3 %S/Inputs/fifo.py reader %vorel %s %t | FileCheck --check-prefix=READER --match-full-lines --implicit-check-not={{.}} %s
; READER: status 0
; RUN: cd %t && %vorel -l want.lst %s > /dev/null
; RUN: cmp %t/got.lst %t/want.lst

; RUN: rm -rf %t && mkdir -p %t
; RUN: timeout 60 python3 %S/Inputs/fifo.py INT %vorel %s %t | FileCheck --check-prefix=INT --match-full-lines --implicit-check-not={{.}} %s
; INT: status 1
; INT-NEXT: *** error in pass 2: assembler interrupted by user

; RUN: rm -rf %t && mkdir -p %t
; RUN: timeout 60 python3 %S/Inputs/fifo.py TERM %vorel %s %t | FileCheck --check-prefix=TERM --match-full-lines --implicit-check-not={{.}} %s
; TERM: status SIGTERM
; RUN: ls -A %t | FileCheck --check-prefix=FILES --match-full-lines --implicit-check-not={{.}} %s
; FILES: fifo

        org &1000
.here   nop
        save "/dev/null", here, P%
