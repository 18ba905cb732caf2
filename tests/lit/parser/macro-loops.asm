; Loops and macros together: a loop inside a macro body runs again from the
; `for` within the expansion, and the rest of the calling line, further
; calls included, comes after its last iteration; a macro defined in the
; first iteration of a loop is called in the second; a loop that a body
; opens but the expansion's closing brace leaves unfinished is an error.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel -D CASE=0 %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: od -An -tx1 -v code.bin | FileCheck --check-prefix=BYTES %s
; RUN: %errcases %s 1

; BYTES:      aa 03 06 09 02 04 02 01 ff 01 06 06 02 04 01 02
; BYTES-NEXT: 01 ee

        org &2000
.start
        macro fill n
          for j, 1, n : equb j * n : next
        endmacro
        macro countdown n : for j, n, 1, -1 : equb j : next : endmacro
        equb &aa : fill 3 : fill 2 : countdown 2 : equb &ff
        for i, 1, 2
          if i = 2 : twice i * 3 : endif
          if i = 1
            macro twice v : equb v, v : endmacro
          endif
          fill i
        next
        countdown 1 : { countdown 2 } : equb &ee
.end
        save "code.bin", start, end

if CASE = 1
        macro open n : for j, 1, n : endmacro
; C1: *** error in pass 1: file {{.*}}macro-loops.asm, line [[@LINE+1]]: can't find 'for' loop variable 'j' (unmatched curly braces in for/next?)
        open 2 : next
endif
