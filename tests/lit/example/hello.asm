; The bundled example assembles as the README runs it, and saves the
; expected program with its description file.
; RUN: rm -rf %t && mkdir -p %t && cd %t && cp %S/../../../examples/hello.asm .
; RUN: %vorel -v hello.asm > out.txt 2> err.txt
; RUN: FileCheck %s --match-full-lines < out.txt
; RUN: count 0 < err.txt
; RUN: printf '\242\000\275\021\031\360\006\040\356\377\350\320\365\040\347\377\140' > want
; RUN: printf 'Hello from vorel\000' >> want
; RUN: cmp HELLO want
; RUN: printf '$.HELLO 001900 001900 000022' > want.inf
; RUN: cmp HELLO.inf want.inf

; CHECK: vorel v0.18 (0012) - {{.+}}
; CHECK: Assembling "{{.*}}/hello.asm"
; CHECK-NEXT:   >> Saving memory block [&1900, &1922) = &0022 (34) bytes to "{{.*}}/HELLO"
; CHECK-NEXT:      Saving "{{.*}}/HELLO.inf": $.HELLO 001900 001900 000022
; CHECK: Total bytes assembled: &0022 (34)
; CHECK-NEXT:   Code bytes: &0011 (17) 50.00%
; CHECK-NEXT:   Data bytes: &0011 (17) 50.00%
