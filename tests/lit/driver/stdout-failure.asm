; A standard output stream that refuses the run's output ends the run with
; status 1 and a message in the shape of the other errors, never with
; status 0.
; RUN: not %vorel %s > /dev/full 2> %t.err
; RUN: FileCheck --match-full-lines %s < %t.err
; CHECK: *** error in pass 2: failed to write to the standard output stream: No space left on device

        print "some output"
        warn 0
