; Included by files.asm: its last instruction is a jsr.
        nop
        jsr &ffee
