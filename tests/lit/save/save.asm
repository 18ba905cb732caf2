; save with three, four and five operands: the saved block of the code so
; far and its .inf description (reload, exec, length; no line end), the
; verbose lines, empty and whole-memory blocks, truncated addresses, and a
; name that already has an extension.
; RUN: rm -rf %t && mkdir -p %t/sub && cd %t
; RUN: %vorel -v %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: FileCheck %s --match-full-lines < out.txt
; RUN: printf '\001\002\003\004' > want
; RUN: cmp three want
; RUN: printf '$.three 002000 002000 000004' > want.inf
; RUN: cmp three.inf want.inf
; RUN: printf '\002\003' > want
; RUN: cmp sub/four.bin want
; RUN: printf '$.four.bin 002001 001234 000002' > want.inf
; RUN: cmp sub/four.bin.inf want.inf
; RUN: printf '$.five FFFFFF FF0000 000002' > want.inf
; RUN: cmp five.inf want.inf
; RUN: printf '' > want
; RUN: cmp empty want
; RUN: printf '$.empty 00FFFF 00FFFF 000000' > want.inf
; RUN: cmp empty.inf want.inf
; RUN: printf '$.all 000000 000000 010000' > want.inf
; RUN: cmp all.inf want.inf
; RUN: wc -c < all | FileCheck --check-prefix=SIZE %s
; RUN: printf '\004\252' > want
; RUN: cmp last want

; SIZE: 65536

        org &2000
        equb 1, 2, 3, 4
; CHECK:   >> Saving memory block [&2000, &2004) = &0004 (4) bytes to "{{.*}}/three"
; CHECK-NEXT:      Saving "{{.*}}/three.inf": $.three 002000 002000 000004
        save "three", &2000, &2004
; CHECK-NEXT:   >> Saving memory block [&2001, &2003) = &0002 (2) bytes to "{{.*}}/sub/four.bin"
; CHECK-NEXT:      Saving "{{.*}}/sub/four.bin.inf": $.four.bin 002001 001234 000002
        save "sub/../sub/four.bin", 8193.9, &2003, &1234   ; &2001.9
; CHECK-NEXT:   >> Saving memory block [&2002, &2004) = &0002 (2) bytes to "{{.*}}/five"
; CHECK-NEXT:      Saving "{{.*}}/five.inf": $.five FFFFFF FF0000 000002
        save "five", &2002, &2004, &ff0000, &ffffff
; CHECK-NEXT:   >> Saving memory block [&ffff, &ffff) = &0000 (0) bytes to "{{.*}}/empty"
; CHECK-NEXT:      Saving "{{.*}}/empty.inf": $.empty 00FFFF 00FFFF 000000
        save "empty", &ffff, &ffff
; CHECK-NEXT:   >> Saving memory block [&0000, &10000) = &10000 (65536) bytes to "{{.*}}/all"
; CHECK-NEXT:      Saving "{{.*}}/all.inf": $.all 000000 000000 010000
        save "all", -0.5, &10000
        canvas &aa
; CHECK-NEXT:   >> Saving memory block [&2003, &2005) = &0002 (2) bytes to "{{.*}}/last"
        save "last", &2003, &2005
