; A listing or sourcemap never replaces a file that the run reads as data
; (incbin) or writes otherwise (a save's block or .inf file, an export
; file), under any name, nor do the two replace one file. The data files
; are known after pass 1, so the run ends before pass 2 writes anything;
; the files of pass 2 are checked when the report is created, before a
; byte of it is written. Status 1, and every file as the run found or wrote
; it. The reasons come in a fixed order: a source file, a data file, a file
; also written by the run.
; RUN: rm -rf %t && mkdir -p %t
; RUN: timeout 120 python3 %S/Inputs/targets.py %vorel %s %t | FileCheck --match-full-lines %s

; CHECK: $ vorel -l data.bin
; CHECK-NEXT: status 1
; CHECK-NEXT: *** error in pass 2: failed to create listing file '<dir>/data.bin': it is a data file of this run
; CHECK-NEXT: files: data.bin ABC, hard.bin ABC, old.txt old

; CHECK: $ vorel -s data.link
; CHECK-NEXT: status 1
; CHECK-NEXT: *** error in pass 2: failed to create sourcemap file '<dir>/data.bin': it is a data file of this run
; CHECK-NEXT: files: data.bin ABC, hard.bin ABC, old.txt old

; CHECK: $ vorel -l hard.bin
; CHECK-NEXT: status 1
; CHECK-NEXT: *** error in pass 2: failed to create listing file '<dir>/hard.bin': it is a data file of this run
; CHECK-NEXT: files: data.bin ABC, hard.bin ABC, old.txt old

; Pass 2 has written the block (the data file's bytes), its .inf file and
; the export file, which stay.
; CHECK: $ vorel -s OUT
; CHECK-NEXT: status 1
; CHECK-NEXT: *** error in pass 2: failed to create sourcemap file '<dir>/OUT': it is also written by this run
; CHECK-NEXT: files: OUT ABC, OUT.inf $.OUT 002000, data.bin ABC, e.txt <export>, hard.bin ABC, old.txt old

; CHECK: $ vorel -l OUT.inf
; CHECK-NEXT: status 1
; CHECK-NEXT: *** error in pass 2: failed to create listing file '<dir>/OUT.inf': it is also written by this run
; CHECK-NEXT: files: OUT ABC, OUT.inf $.OUT 002000, data.bin ABC, e.txt <export>, hard.bin ABC, old.txt old

; CHECK: $ vorel -l e.txt
; CHECK-NEXT: status 1
; CHECK-NEXT: *** error in pass 2: failed to create listing file '<dir>/e.txt': it is also written by this run
; CHECK-NEXT: files: OUT ABC, OUT.inf $.OUT 002000, data.bin ABC, e.txt <export>, hard.bin ABC, old.txt old

; The listing and the sourcemap on one file: known before pass 2, which
; writes nothing.
; CHECK: $ vorel -l x -s x
; CHECK-NEXT: status 1
; CHECK-NEXT: *** error in pass 2: failed to create listing file '<dir>/x': it is also written by this run
; CHECK-NEXT: files: data.bin ABC, hard.bin ABC, old.txt old

; CHECK: $ vorel -l old.txt -s old.link
; CHECK-NEXT: status 1
; CHECK-NEXT: *** error in pass 2: failed to create listing file '<dir>/old.txt': it is also written by this run
; CHECK-NEXT: files: data.bin ABC, hard.bin ABC, old.txt old

; CHECK: $ vorel -l data.bin -s data.bin
; CHECK-NEXT: status 1
; CHECK-NEXT: *** error in pass 2: failed to create listing file '<dir>/data.bin': it is a data file of this run
; CHECK-NEXT: files: data.bin ABC, hard.bin ABC, old.txt old

; CHECK: $ vorel -l x -s y
; CHECK-NEXT: status 0
; CHECK-NEXT: files: OUT ABC, OUT.inf $.OUT 002000, data.bin ABC, e.txt <export>, hard.bin ABC, old.txt old, x <listing>, y <sourcemap>

; A save (or an export) may replace a data file of the run: a program may
; rewrite its own data.
; RUN: rm -rf %t/own && mkdir -p %t/own && cd %t/own && printf 'AB' > data.bin
; RUN: %vorel -D OWN=1 %s > /dev/null
; RUN: od -An -c data.bin | FileCheck --check-prefix=OWN %s
; OWN: A B A B

        org &2000
.start  incbin "data.bin"
if defined("OWN")
        incbin "data.bin"
        save "data.bin", start, P%
else
        save "OUT", start, P%
        export "e.txt"
endif
