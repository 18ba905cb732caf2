; Nested includes in pass 2: each file's run has a code list of its own, so
; a save or clear inside an included file sees only that file's code, and
; the included code takes the place of the include statement afterwards.
; RUN: rm -rf %t && mkdir -p %t && cd %t && cp -r %S/Inputs Inputs
; RUN: %vorel -v %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: FileCheck %s --match-full-lines < out.txt
; RUN: printf '\356\002\003\356' > want
; RUN: cmp inner.bin want
; RUN: printf '\001\002\003\004\005\001\002\003\011\003\010' > want
; RUN: cmp outer.bin want

; CHECK: Assembling "{{.*}}/include.asm"
; CHECK-NEXT: Assembling "{{.*}}/Inputs/include-a.asm"
; CHECK-NEXT: Assembling "{{.*}}/Inputs/include-b.asm"
; CHECK-NEXT:   >> Saving memory block [&2000, &2004) = &0004 (4) bytes to "{{.*}}/inner.bin"
; CHECK-NEXT:      Saving {{.*}}
; CHECK-NEXT: Assembling "{{.*}}/Inputs/scoped.asm"
; CHECK-NEXT: Assembling "{{.*}}/Inputs/loop.asm"
; CHECK-NEXT: Assembling "{{.*}}/Inputs/loop.asm"
; CHECK-NEXT: Assembling "{{.*}}/Inputs/loop.asm"
; CHECK-NEXT: Assembling "{{.*}}/Inputs/include-b.asm"
; CHECK-NEXT:   >> Saving memory block [&2000, &200b) = &000b (11) bytes to "{{.*}}/outer.bin"

        canvas &ee
        org &2000
        equb 1
        include "Inputs/include-a.asm"
        equb 4
        {
          local = 5
          include "Inputs/scoped.asm"
        }
        include "Inputs/empty.asm"       ; no code and no progress line
        for i, 1, 3
          include "Inputs/loop.asm"
        next
        equb 9 : include "Inputs/../Inputs/include-b.asm" : equb 8
        save "outer.bin", &2000, &200b
