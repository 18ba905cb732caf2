macro open
  nop
