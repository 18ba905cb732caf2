nop
  equs "line\n"
