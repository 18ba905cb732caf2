; for loops are checked again in pass 2 (each bound by value, an integer
; equal to a double being no change) and their unrolled records run once
; per iteration.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel -D CASE=0 %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: printf '\001\002\003\001\002\003\004\005\006\007\010\011\012\000\002\004' > want
; RUN: cmp code.bin want
; RUN: %errcases %s 1 2 3

        org &2000
        for i, 1, 3 : equb i : next
        for i, 1, 10.5   ; stored as 1.0, 10.5 and 1.0; pass 2 finds 1, 10.5, 1.0
          equb i
        next
        for i, 0, 4, 2.0 - defined("later") * 0   ; 2.0 in both passes
          equb i
        next
        save "code.bin", &2000, &2010
if CASE = 1
; C1: *** error in pass 2: file {{.*}}for.asm, line [[@LINE+1]]: start value of 'for' directive has changed between passes
        for i, defined("later"), 2 : next
elif CASE = 2
; C2: *** error in pass 2: file {{.*}}for.asm, line [[@LINE+1]]: end value of 'for' directive has changed between passes
        for i, 1, 2 - defined("later") : next
elif CASE = 3
; C3: *** error in pass 2: file {{.*}}for.asm, line [[@LINE+1]]: step value of 'for' directive has changed between passes
        for i, 1, 3, 1.5 - defined("later") : next
endif
.later
