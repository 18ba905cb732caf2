; Included by out-of-memory-where.asm: a loop that keeps a label a turn.
        for i, 1, 10000000
          org &2000
.l        nop
          clear &2000, &3000
        next
