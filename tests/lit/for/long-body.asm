; A loop whose body runs on across the blocks of a large file's lines comes
; back to lines read long before its last ones: each iteration reads every
; line as the first did, whatever its tokens hold (strings, integers beyond
; 32 and 64 bits, a float, a column past 65535).
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: python3 %S/Inputs/long_body.py > long.asm
; RUN: %vorel long.asm > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: python3 -c "import sys; sys.stdout.buffer.write(b''.join(bytes([97, 98, 65 + i, 1 + i, 1 + i + k, 5, 7]) for i in range(3) for k in range(20)))" > want
; RUN: cmp code.bin want
