; balanced in itself
if 0
  equb 1
else
  equb &30
endif
if 1 : equb &40 : endif
