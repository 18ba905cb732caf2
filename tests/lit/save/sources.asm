; No save or export replaces a source file of the run, whatever name it is
; given: the run ends with the write failure's message, status 1, and the
; source as it was. When the description file would replace one, the saved
; file is not written either.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: cp %s prog.asm && cp %s want.asm && ln -s prog.asm link.asm
; RUN: printf '        nop\n' > part.inf && cp part.inf want.inf
; RUN: %errcases prog.asm 1 2 3 4
; RUN: cmp prog.asm want.asm && cmp part.inf want.inf
; RUN: not ls part

        include "part.inf"
if CASE = 1
; C1: *** error in pass 2: file {{.*}}prog.asm, line [[@LINE+1]]: failed to write to target file '{{.*}}/prog.asm': it is a source file of this run
        save "prog.asm", 0, 1
elif CASE = 2
; C2: *** error in pass 2: file {{.*}}prog.asm, line [[@LINE+1]]: failed to write to target file '{{.*}}/prog.asm': it is a source file of this run
        save "link.asm", 0, 1
elif CASE = 3
; C3: *** error in pass 2: file {{.*}}prog.asm, line [[@LINE+1]]: failed to write to target .INF file '{{.*}}/part.inf': it is a source file of this run
        save "part", 0, 1
elif CASE = 4
; C4: *** error in pass 2: file {{.*}}prog.asm, line [[@LINE+1]]: failed to open file '{{.*}}/part.inf' for export: it is a source file of this run
        export "part.inf"
endif
