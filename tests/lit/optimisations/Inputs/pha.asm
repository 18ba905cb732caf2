; Included by files.asm at the address below its pla.

        pha
