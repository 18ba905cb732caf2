; An include whose file name changes between the passes, and an error inside
; an included file, reported at the included file's line.
; RUN: rm -rf %t && mkdir -p %t && cd %t && cp -r %S/Inputs Inputs
; RUN: %errcases %s 1 2

if CASE = 1
; C1: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: filename for 'include' directive has changed between passes
        include "Inputs/inc" + str$(-defined("later")) + ".asm"
.later
elif CASE = 2
; C2: *** error in pass 2: file {{.*}}/Inputs/bad.asm, line 2: unable to evaluate expression in 'equw' directive: unresolved symbol(s)
        include "Inputs/bad.asm"
endif
