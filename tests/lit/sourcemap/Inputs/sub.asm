; included twice by sourcemap.asm
        dey
