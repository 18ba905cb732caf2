; Every shortage of memory ends the run with "out of memory" and status 1,
; like any other error, or with the message of a bound that the program
; passes first: never a signal, never another status. Programs that take
; memory in different ways (huge integers and texts, results waiting on the
; stack, names, macro expansions, the longest line, loops that keep bytes,
; files or code) run under three caps on the address space, so that each
; runs short at different places. A token whose payload could not be made
; used to end the run with SIGSEGV here.
; UNSUPPORTED: sanitized
; RUN: rm -rf %t && mkdir -p %t
; RUN: timeout 300 python3 %S/Inputs/memory_hungry.py %vorel %t 40000 100000 200000 | FileCheck --match-full-lines %s

; CHECK:      huge-integers ok
; CHECK-NEXT: huge-texts ok
; CHECK-NEXT: nested-results ok
; CHECK-NEXT: many-labels ok
; CHECK-NEXT: long-expansions ok
; CHECK-NEXT: long-line ok
; CHECK-NEXT: big-loop ok
; CHECK-NEXT: incbin-loop ok
; CHECK-NEXT: code-loop ok
