; Statements in pass 1: scopes opened by braces, labels and assignments of
; the current, parent and root scope, program counters frozen in stored
; expressions, source files with any line ends or a byte-order mark, and
; the messages of malformed statements.
; RUN: rm -rf %t && mkdir -p %t && cd %t && cp -r %S/Inputs Inputs
; RUN: printf '\357\273\277equb 5\r\n\r\requb 6 ; after two more line ends\r' > Inputs/bom.asm
; RUN: printf 'nop\r\n\rfoo\r\n' > Inputs/crlf.asm
; RUN: %vorel -D CASE=0 %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: od -An -tx1 -v code.bin | FileCheck --check-prefix=BYTES --match-full-lines %s
; RUN: %errcases %s 1 2 3 4 5 6 7 8 9 10

; BYTES: 02 01 04 a9 05 ea 05 ea 07 05 06 0b

        org &2000
.start
        x = 1
        { x = 2 : equb x }
        equb x
        { z ^= 4 } : equb z
        lda = 5 : lda #lda
        { .^p nop } : equb p - start
ptr = *
        nop : equb ptr - start
        include "Inputs/bom.asm"
        { .q : equb q - start }      ; a label takes LPC before its statement
.end
        save "code.bin", start, end

if CASE = 1
; C1: *** error in pass 1: file {{.*}}statements.asm, line [[@LINE+1]]: unmatched curly braces {}
        }
elif CASE = 2
; C2: *** error in pass 1: file {{.*}}statements.asm, line [[@LINE+1]]: unexpected identifier 'foo'
        nop : foo
elif CASE = 3
; C3: *** error in pass 1: file {{.*}}statements.asm, line [[@LINE+1]]: cannot assign a value to *
* = 1
elif CASE = 4
; C4: *** error in pass 1: file {{.*}}statements.asm, line [[@LINE+1]]: symbol 'start' already exists
.start
elif CASE = 5
; C5: *** error in pass 1: file {{.*}}statements.asm, line [[@LINE+1]]: unexpected token '('
        (1)
elif CASE = 6
; C6: *** error in pass 1: file {{.*}}statements.asm, line [[@LINE+1]]: unexpected token ','
        lda #1, 2
elif CASE = 7
; C7: *** error in pass 1: file {{.*}}Inputs/self.asm, line 1: maximum depth for source inclusion reached (circular 'include' directives?)
        include "Inputs/self.asm"
elif CASE = 8
; C8: *** error in pass 1: file {{.*}}statements.asm: unmatched curly braces {} at end of file
        {
elif CASE = 9
; C9: *** error in pass 1: file {{.*}}Inputs/crlf.asm, line 3: unexpected identifier 'foo'
        include "Inputs/crlf.asm"
elif CASE = 10
; C10: *** error in pass 1: failed to open source file '{{.*}}/Inputs': Is a directory
        include "Inputs"
endif
