; Loop values at the edges of 64-bit integers: a loop counts in machine
; integers while its values fit and in big integers past them, and both give
; the same values, the same last value and the same count.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel %s > out.txt 2> err.txt
; RUN: FileCheck %s --match-full-lines --strict-whitespace < out.txt
; RUN: FileCheck %s --check-prefix=ERR < err.txt

; CHECK:vorel {{.*}}
; The sum past the largest 64-bit integer ends the loop.
; CHECK-NEXT:9223372036854775805
; CHECK-NEXT:9223372036854775806
; CHECK-NEXT:9223372036854775807
        for i, &7FFFFFFFFFFFFFFD, &7FFFFFFFFFFFFFFF : print i : next
; An end beyond 64 bits: the values go on past them.
; CHECK-NEXT:9223372036854775806
; CHECK-NEXT:9223372036854775807
; CHECK-NEXT:9223372036854775808
; CHECK-NEXT:9223372036854775809
        for i, &7FFFFFFFFFFFFFFE, &8000000000000001 : print i : next
; Down to the smallest 64-bit integer, as an end.
; CHECK-NEXT:-9223372036854775806
; CHECK-NEXT:-9223372036854775807
; CHECK-NEXT:-9223372036854775808
        for i, -&7FFFFFFFFFFFFFFE, -&8000000000000000, -1 : print i : next
; A step that lands on it past the end, and one whose sum is beyond it.
; CHECK-NEXT:-9223372036854775804
; CHECK-NEXT:-9223372036854775806
        for i, -&7FFFFFFFFFFFFFFC, -&7FFFFFFFFFFFFFFF, -2 : print i : next
; CHECK-NEXT:-9223372036854775805
; CHECK-NEXT:-9223372036854775807
        for i, -&7FFFFFFFFFFFFFFD, -&7FFFFFFFFFFFFFFF, -2 : print i : next
; A step that passes the end without meeting it.
; CHECK-NEXT:9223372036854775792
; CHECK-NEXT:9223372036854775800
        for i, &7FFFFFFFFFFFFFF0, &7FFFFFFFFFFFFFFF, 8 : print i : next
; CHECK-NEXT:3
; CHECK-NEXT:0
; CHECK-NEXT:-3
        for i, 3, -3, -3 : print i : next
; CHECK-NOT:{{.}}
; ERR:*** warning in pass 2: no 'save' directive found
