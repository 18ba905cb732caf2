; A save through a symbolic link writes the link's target, also before the
; target exists: the description file goes beside the target and names it.
; RUN: rm -rf %t && mkdir -p %t/out && cd %t
; RUN: ln -s out/game.bin link.bin
; RUN: %vorel -v %s | FileCheck --match-full-lines %s
; RUN: printf '\352' > want
; RUN: cmp out/game.bin want
; RUN: printf '$.game.bin 002000 002000 000001' > want.inf
; RUN: cmp out/game.bin.inf want.inf
; RUN: not ls link.bin.inf

; CHECK: {{ *}}>> Saving memory block [&2000, &2001) = &0001 (1) bytes to "{{.*}}/out/game.bin"
; CHECK-NEXT: {{ *}}Saving "{{.*}}/out/game.bin.inf": $.game.bin 002000 002000 000001

        org &2000
        nop
        save "link.bin", &2000, *
