; Lines of megabytes, each over many of the pieces in which a source file is
; read, read as short ones do: their tokens, the columns of instructions far
; into them (past 65535, counting characters, not bytes, after wide ones),
; the numbers of the lines after them, and each kind of line end.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: python3 %S/Inputs/long_lines.py > long.asm
; RUN: %vorel -s out.map long.asm > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: FileCheck %s < out.map
; RUN: od -An -tx1 o.bin | FileCheck %s --check-prefix=BYTES

; CHECK:      "mappings": [
; CHECK-NEXT:   "2000:0:3:1000001",
; CHECK-NEXT:   "2002:0:3:2000001",
; CHECK-NEXT:   "2004:0:4:500010",
; CHECK-NEXT:   "2006:0:0:0:e"
; CHECK-NEXT: ]

; BYTES: a9 01 a2 02 a0 20
