for j, 1, 2 : equb j * 3 : next
