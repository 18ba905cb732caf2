; Included by include.asm; includes include-b.asm.
        equb 2
        include "Inputs/include-b.asm"
        save "inner.bin", &2000, &2004   ; this file's code only
        clear &2000, &2001               ; cannot reach the including file's byte
        org * + 0
