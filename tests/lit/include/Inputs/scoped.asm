        equb local       ; the symbol of the brace scope around the include
