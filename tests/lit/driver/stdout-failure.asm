; A standard output stream that refuses the run's output ends the run with
; status 1 and a message, never with status 0.
; RUN: not %vorel %s > /dev/full 2> %t.err
; RUN: FileCheck --match-full-lines %s < %t.err
; CHECK: *** error: failed to write to the standard output stream: No space left on device

        print "some output"
        warn 0
