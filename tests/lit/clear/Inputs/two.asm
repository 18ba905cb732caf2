        equb &33, &44
