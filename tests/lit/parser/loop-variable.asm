; A loop's variable as the body sees it: a brace block's own name hides it,
; defined() finds it, inner loops and their blocks read it, its values may
; leave the 64-bit integers, and `next` advances whatever the iteration's
; scope holds under the name (here a label the body defined in a block that
; `next` sits in). A body cannot define the name again in the iteration.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel -D CASE=0 %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: FileCheck --check-prefix=OUT --match-full-lines %s < out.txt
; RUN: od -An -tx1 -v code.bin | FileCheck --check-prefix=BYTES --match-full-lines %s
; RUN: %errcases %s 1 2 3 4

; BYTES:      07 01 aa 07 02 aa fe ff 00 11 12 21 22 bb
; OUT:      {{.*}}
; OUT-NEXT: 9223372036854775806
; OUT-NEXT: 9223372036854775807
; OUT-NEXT: 9223372036854775808
; OUT-NEXT: 0

        org &2000
.start
        for i, 1, 2
          { i = 7 : equb i }
          equb i
          if defined("i") : equb &aa : endif
        next
        for i, (1 << 63) - 2, 1 << 63 : equb i & &FF : print i : next
        for i, 1, 2 : for j, 1, 2 : { equb i * 16 + j } : next : next
        for i, 1, 2
          {
.i          equb &bb      ; `next` reads this address, past the end
            next
          }
        print defined("i")
.end
        save "code.bin", start, end

if CASE = 1
; C1: *** error in pass 1: file {{.*}}loop-variable.asm, line [[@LINE+1]]: symbol 'i' already exists
        for i, 1, 2 : i = 5 : next
elif CASE = 2
        for i, 1, 2
; C2: *** error in pass 1: file {{.*}}loop-variable.asm, line [[@LINE+1]]: symbol 'i' already exists
.i      nop
        next
elif CASE = 3
; C3: *** error in pass 1: file {{.*}}loop-variable.asm, line [[@LINE+1]]: symbol 'i' already exists
        for i, 1, 2 : { .^i nop } : next
elif CASE = 4
        for i, 1, 2
; C4: *** error in pass 1: file {{.*}}loop-variable.asm, line [[@LINE+1]]: can't find 'for' loop variable 'i' (unmatched curly braces in for/next?)
          { i = 3 : next
endif
