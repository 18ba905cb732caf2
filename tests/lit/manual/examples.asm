; Every example of the user's manual assembles, runs and prints exactly what
; the manual shows (check_examples.py says how the examples are marked).
; RUN: rm -rf %t && mkdir -p %t
; RUN: python3 %S/check_examples.py %vorel %S/../../../docs/manual.md %t
