; if and elif conditions are evaluated again in pass 2: a changed value is
; only a warning (the branch pass 1 chose stays chosen), equal numbers of
; either kind are no change, and "warn 0" silences the warning.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel %s > out.txt 2> err.txt
; RUN: FileCheck --match-full-lines --implicit-check-not={{.}} %s < err.txt
; RUN: printf '\002\004\005' > want
; RUN: cmp code.bin want

        org &2000
; CHECK: *** warning in pass 2: file {{.*}}if-elif.asm, line [[@LINE+1]]: value for 'if' directive has changed between passes
if defined("later")
        equb 1
else
        equb 2           ; still assembled: pass 1 chose this branch
endif
if 0
        equb 3
; CHECK: *** warning in pass 2: file {{.*}}if-elif.asm, line [[@LINE+1]]: value for 'elif' directive has changed between passes
elif 1 - defined("later")
        equb 4
endif
IF val("1" + ".0" * -defined("later"))   ; 1, then 1.0: no change
        equb 5
endif
        warn 0
if defined("later")
endif
        warn 1
.later
        save "code.bin", &2000, &2003
