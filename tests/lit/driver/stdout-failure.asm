; A standard output stream that refuses the run's output ends the run with
; status 1 and a message in the shape of the other errors, never with
; status 0.
; RUN: not %vorel %s > /dev/full 2> %t.err
; RUN: FileCheck --match-full-lines %s < %t.err
; CHECK: *** error in pass 2: failed to write to the standard output stream: No space left on device
;
; Refused already when a warning made the run write it out early: the
; report at the end names the first failure's reason.
; RUN: not %vorel -D EARLY=1 %s > /dev/full 2> %t.err
; RUN: FileCheck --check-prefix=EARLY --match-full-lines %s < %t.err
; EARLY: *** warning in pass 2: file {{.*}}stdout-failure.asm, line {{[0-9]+}}: instruction 'lda' {{.*}}
; EARLY-NEXT: *** error in pass 2: failed to write to the standard output stream: No space left on device

        print "some output"
if defined("EARLY")
        lda zp
zp = &70
endif
        warn 0
