; incbin checks its file name, start offset and length against pass 1, and
; each byte against the guards; one case per run.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: printf 'ABCDEFGHIJ' > data0.bin && printf 'ABCDEFGHIJ' > data1.bin
; RUN: %errcases %s 1 2 3 4

        org &2000
if CASE = 1
; C1: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: filename for 'incbin' directive has changed between passes
        incbin "data" + str$(-defined("later")) + ".bin"
.later
elif CASE = 2
; C2: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: start offset for 'incbin' directive has changed between passes
        incbin "data0.bin", 2 + defined("later")
.later
elif CASE = 3
; C3: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: length value for 'incbin' directive has changed between passes
        incbin "data0.bin", 2, 3 - 2 * defined("later")
.later
elif CASE = 4
        guard &2003, &2005
; C4: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: guard at &2003 hit
        incbin "data0.bin"
endif
