; Every way a data directive fails in pass 2, one case per run.
; RUN: %errcases %s 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15

        org &2000
if CASE = 1
; C1: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: unable to evaluate expression in 'equb' directive: unresolved symbol(s)
        equb nowhere
elif CASE = 2
; C2: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: unable to evaluate expression in 'equw' directive: unresolved symbol(s)
        equw nowhere
elif CASE = 3
; C3: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: only string of length 1 allowed here for 'equs' directive because 1 byte was reserved in pass 1
        equs fwd_two
fwd_two = "AB"
elif CASE = 4
; C4: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: only string of length 1 allowed here for 'equb' directive because 1 byte was reserved in pass 1
        equb fwd_empty
fwd_empty = ""
elif CASE = 5
; C5: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: value for 'equb' directive has changed between passes
        EQUB defined("later")   ; the message names the word in lower case
.later
elif CASE = 6
; C6: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: value for 'equs' directive has changed between passes
        equs "A" + str$(-defined("later"))   ; a text that grows
.later
elif CASE = 7
; C7: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: strings are not allowed for directive 'equw'
        equw "A"
elif CASE = 8
; C8: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: strings are not allowed for directive 'equd'
        equd ""
elif CASE = 9
; C9: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: character code above 255 in text of 'equs' directive
        equs "AĀ"
elif CASE = 10
; C10: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: value in 'equb' directive is infinite or not a number
        equb fwd_inf       ; forward, so only pass 2 sees the value
fwd_inf = (1 << 1023) * 2.0
elif CASE = 11
; C11: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: value in 'equd' directive is infinite or not a number
        equd (1 << 1023) * -2.0
elif CASE = 12
        guard &2001
; C12: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: guard at &2001 hit
        equw &1234       ; the first byte is placed, the second is guarded
elif CASE = 13
; C13: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        equb fwd_huge      ; forward, so only pass 2 tests the number
fwd_huge = 1 << 2000
elif CASE = 14
; C14: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: only string of length 1 allowed here for 'equb' directive because 1 byte was reserved in pass 1
        equb fwd_wide      ; the reserved length is checked before the codes
fwd_wide = "ĀĀ"
elif CASE = 15
; C15: *** error in pass 2: file {{.*}}errors.asm, line [[@LINE+1]]: character code above 255 in text of 'equb' directive
        equb fwd_one_wide
fwd_one_wide = "Ā"
endif
