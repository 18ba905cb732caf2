; randomize seeds the generator again in pass 2 with the operand's value as
; it is; the same value restarts the same sequence, in one run and across
; runs. An unresolved operand is reported.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel %s > out.1 2> err.1
; RUN: %vorel %s > out.2
; RUN: cmp out.1 out.2
; RUN: FileCheck %s --match-full-lines < out.1
; RUN: count 0 < err.1
; RUN: not %vorel -D BAD=1 %s > /dev/null 2> err.3
; RUN: FileCheck --check-prefix=BAD --match-full-lines --implicit-check-not={{.}} %s < err.3

; CHECK: [[A:[0-9]+]] [[B:[0-9]+]] [[F:0\.[0-9]+]]
; CHECK-NEXT: [[A]] [[B]] [[F]]
; CHECK-NEXT: [[T:[0-9]+]] [[U:0\.[0-9]+]]
; CHECK-NEXT: [[T]] [[U]]
        randomize 42
        print rnd(1000000), " ", rnd(1000000), " ", rnd(1)
        randomize 42
        print rnd(1000000), " ", rnd(1000000), " ", rnd(1)
        for i, 1, 2
          randomize "seed text"
          print rnd(1000000), " ", rnd(1)
        next
        randomize 4.5
        warn 0
if defined("BAD")
; BAD: *** error in pass 2: file {{.*}}randomize.asm, line [[@LINE+1]]: unable to evaluate expression in 'randomize' directive: unresolved symbol(s)
        randomize nowhere
endif
