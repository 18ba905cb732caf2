; Source bytes that are not UTF-8 read as the Latin-1 characters of those
; bytes, so literals keep their byte values; control characters and other
; stray bytes become tokens of their own that a later stage reports. Binary
; junk ends the run with a message and status 1, never a crash.
; RUN: rm -rf %t && mkdir -p %t && cd %t
;
; "\377\351" and '\240' are invalid UTF-8; "\303\251" is a valid "é"; a lone
; "\303" or "\342\202" is cut short, each byte a character of its own.
; RUN: printf 'org &2000\n.s\nequs "\377\351", \047\240\047, "\303\251"\nequb \047\303\047, "\342\202"\n.e\nsave "o.bin", s, e\n' > latin1.asm
; RUN: %vorel latin1.asm > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: od -An -tx1 o.bin | FileCheck %s --check-prefix=BYTES
; BYTES: ff e9 a0 e9 c3 e2 82
;
; A control character that is not white space, the delete character and a
; NUL byte: the statement parser quotes each, escaped.
; RUN: printf 'nop \001\n' > ctrl.asm
; RUN: not %vorel ctrl.asm 2> err.txt
; RUN: FileCheck %s --check-prefix=CTRL < err.txt
; CTRL: *** error in pass 1: file {{.*}}ctrl.asm, line 1: unexpected token '\x01'
; RUN: printf 'nop \177\n' > del.asm
; RUN: not %vorel del.asm 2> err.txt
; RUN: FileCheck %s --check-prefix=DEL < err.txt
; DEL: *** error in pass 1: file {{.*}}del.asm, line 1: unexpected token '\x7f'
; RUN: printf 'x = 1 \000 2\n' > nul.asm
; RUN: not %vorel nul.asm 2> err.txt
; RUN: FileCheck %s --check-prefix=NUL < err.txt
; NUL: *** error in pass 1: file {{.*}}nul.asm, line 1: unexpected token '\x00'
;
; Separators 28 to 31 and the Latin-1 no-break space are white space.
; RUN: printf 'org &2000\n.s\n\034nop\035:\036\037lda\240#1\n.e\nsave "ws.bin", s, e\n' > ws.asm
; RUN: %vorel ws.asm > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: od -An -tx1 ws.bin | FileCheck %s --check-prefix=WS
; WS: ea a9 01
;
; Every byte value in turn, many times over, on lines of every length.
; RUN: python3 -c "import sys; sys.stdout.buffer.write(bytes(range(256)) * 4000 + bytes(range(255, -1, -1)) * 4000)" > junk.asm
; RUN: not %vorel junk.asm 2>&1 > /dev/null | FileCheck %s --check-prefix=JUNK
; JUNK: *** error in pass 1: file {{.*}}junk.asm, line {{[0-9]+}}: {{.+}}
; JUNK-NOT: {{.}}
