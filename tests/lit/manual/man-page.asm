; The installed man page names the folder where its manual was installed,
; under whatever prefix: the install step writes it into the page.
; RUN: rm -rf %t && mkdir -p %t
; RUN: python3 %S/Inputs/install.py %vorel %t/usr-x
; RUN: test -f %t/usr-x/share/doc/vorel/manual.md
; RUN: env MANWIDTH=200 man -l %t/usr-x/share/man/man1/vorel.1 2>&1 \
; RUN:   | FileCheck -DDOC=%t/usr-x/share/doc/vorel --implicit-check-not=PREFIX %s

; CHECK: FILES
; CHECK: {{^ +}}[[DOC]]/manual.md{{$}}
; CHECK-NEXT: The vorel manual: the complete description of the language and the program, with examples.
; CHECK: SEE ALSO
; CHECK-NEXT: The vorel manual, manual.md, installed in [[DOC]] and found in the docs folder of the source tree.
