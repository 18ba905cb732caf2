; included by listing.asm
        ldy #0
.inner  iny
        bne inner
