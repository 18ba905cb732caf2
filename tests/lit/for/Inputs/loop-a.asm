for j, 1, 2 : equb j : next
