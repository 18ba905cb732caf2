# Writes a program of a few megabytes whose lines run over many of the pieces
# in which source files are read: a long comment ending in CRLF, a line of
# two instructions far apart ending in blanks and a lone CR, a string of wide
# characters followed by an instruction, and a long last line without a line
# end.
import sys

w = sys.stdout.buffer.write
w(b'org &2000\r\n')
w(b'; ' + b'x' * 3000000 + b'\r\n')
w(b' ' * 1000000 + b'lda #1 :' + b' ' * 999992 + b'ldx #2' + b' ' * 300000 + b'\r')
w(('s = "' + '\u00e9' * 500000 + '" : ldy #lo(len(s))\n').encode())
w(b'.e\n')
w(b'save "o.bin", &2000, e\n')
w(b'; ' + b'z' * 600000)
