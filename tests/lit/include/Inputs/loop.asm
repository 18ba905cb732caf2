        equb i
