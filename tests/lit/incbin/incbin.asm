; incbin emits the bytes pass 1 read, as data at PC: whole files, slices,
; defaults, empty slices, and a start offset given as a double.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: printf 'ABCDEFGHIJ' > data.bin && printf '' > empty.bin
; RUN: %vorel %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: printf 'ABCDEFGHIJFGHIJCDEFCDE' > want
; RUN: cmp code.bin want

        org &2000
.start
        incbin "data.bin"
        incbin "data.bin", 5                ; to the end
        incbin "data.bin", 2.7, 4           ; from 2
        incbin "data.bin", 0, 0             ; nothing
        incbin "empty.bin"
        incbin "./data.bin", 2 - 0.5 * defined("later"), 3   ; 2.0 then 2.5: no change
.later
.end
        assert end - start = 22
        save "code.bin", start, end
