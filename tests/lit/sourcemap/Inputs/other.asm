; included by sourcemap.asm; its label shares an address with the next
; file's instruction
          ldx #2
.from_other
