        nop
        equw nowhere
