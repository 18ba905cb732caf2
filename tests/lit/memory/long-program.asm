; A program of many thousand lines: while pass 1 runs, the memory of the
; lines it has left behind serves the records it keeps, so a fault in how
; freed memory is handed out again shows as wrong bytes. Every byte is
; checked against the layout the generator works out on its own.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: python3 %S/Inputs/long_program.py 3000
; RUN: %vorel prog.asm > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: FileCheck %s < out.txt
; CHECK: vorel v{{[0-9.]+}} ({{[0-9]+}}) - 6502/65C02 macro cross-assembler; free software, no warranty
; CHECK-NOT: {{.}}
; RUN: cmp out.bin want.bin
