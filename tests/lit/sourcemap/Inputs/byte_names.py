#!/usr/bin/env python3
"""Writes, in the current directory, sources whose full names hold bytes that
are not UTF-8: the input file lat<E9>.asm, which includes dir/part.inc, where
dir is a link to the folder d<E2><A9><FF> (a sequence cut short, a lone
continuation byte, a byte that starts none), and café.inc, a valid UTF-8 name.
The input file also defines a label spelled with a Latin-1 byte."""
import os

os.mkdir(b"d\xe2\xa9\xff")
os.symlink(b"d\xe2\xa9\xff", b"dir")
with open(b"d\xe2\xa9\xff/part.inc", "wb") as f:
    f.write(b".inpart  rts\n")
with open("café.inc", "w", encoding="utf-8") as f:
    f.write(".incafe  nop\n")
with open(b"lat\xe9.asm", "wb") as f:
    f.write(b"        org &2000\n"
            b".caf\xe9   lda #1\n"
            b"        include \"dir/part.inc\"\n"
            b"        include \"caf\xc3\xa9.inc\"\n")
