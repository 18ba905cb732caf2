        equb 3
