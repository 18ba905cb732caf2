; Conditional assembly in pass 1: chains of branches, blocks skipped unseen
; inside untaken branches, conditions in macro bodies acting where the macro
; is called, and conditional state carried into included files, which must
; leave it as they found it.
; RUN: rm -rf %t && mkdir -p %t && cd %t && cp -r %S/Inputs Inputs
; RUN: %vorel -D CASE=0 %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: od -An -tx1 -v code.bin | FileCheck --check-prefix=BYTES --match-full-lines %s
; RUN: %errcases %s 1 2 3 4 5 6 7

; BYTES: 03 06 09 10 20 30 40

        org &2000
.start
        if 0
          equb 1
        elif 0
          equb 2
        elif 2
          equb 3
        elif 1
          equb 4
        else
          equb 5
        endif
        if 0 : nop : elif 1 : equb 6 : endif
        if 0
          if undefined "junk" )   ; a block inside a skipped branch is not read
            equb 7
          else
            equb 8
          endif
        else
          equb 9
        endif
        macro pick n
          if n = 1 : equb &10 : else : equb &20 : endif
        endmacro
        pick 1 : pick 2
        if 1
          include "Inputs/balanced.asm"
        endif
        if 0
          include "Inputs/missing.asm"     ; never read
        endif
.end
        save "code.bin", start, end

if CASE = 1
; C1: *** error in pass 1: file {{.*}}Inputs/elif-only.asm: missing endif(s) at end of file
        include "Inputs/elif-only.asm"
elif CASE = 2
; C2: *** error in pass 1: file {{.*}}conditions.asm, line [[@LINE+1]]: unable to evaluate expression in 'if' condition
        if later : endif
.later
elif CASE = 3
; C3: *** error in pass 1: file {{.*}}conditions.asm, line [[@LINE+1]]: condition for 'elif' must be a number
        if 0 : elif "a" : endif
elif CASE = 4
; C4: *** error in pass 1: file {{.*}}Inputs/double-else.asm, line 3: else without matching if or elif
        include "Inputs/double-else.asm"
elif CASE = 5
        if 1
; C5: *** error in pass 1: file {{.*}}conditions.asm, line [[@LINE+1]]: unexpected token 'junk'
        endif junk      ; in a skipped branch the word after endif is not read
elif CASE = 6
; C6: *** error in pass 1: file {{.*}}Inputs/open-if.asm: missing endif(s) at end of file
        include "Inputs/open-if.asm"
elif CASE = 7
; C7: *** error in pass 1: file {{.*}}conditions.asm, line [[@LINE+1]]: unexpected token '`'
        if 1 : endif `
endif
