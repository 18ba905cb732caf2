; print writes the display texts of its operands with nothing between them
; and one line end, to the standard output stream.
; RUN: %vorel %s 2>&1 | FileCheck %s --match-full-lines --strict-whitespace

; CHECK:vorel v0.18 (0012) - {{.*}}
; CHECK-NEXT:text-22.0
        print "text", -2, 2.0
; CHECK-EMPTY:
        print
; CHECK-NEXT:2.5e-05 1e+16 1.0 1 0.0001 9999999999999998.0
        print 0.000025, " ", 10000000000000000.0, " ", 1.0, " ", 1, " ", 0.0001, " ", 9999999999999998.0
; CHECK-NEXT:123456789012345678901234567890 -0.0 0.5 nan inf -inf
        print 123456789012345678901234567890, " ", -0.0, " ", 1/2, " ", (1 << 1023) * 2.0 * 0, " ", (1 << 1023) * 2.0, " ", (1 << 1023) * -2.0
; CHECK-NEXT:"quoted" and \back
        print "\"quoted\" and \\back"
        warn 0
