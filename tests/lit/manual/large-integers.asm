; What the manual says of integers beyond the largest floating-point number,
; 2^1024 - 2^970 and more in magnitude: the operators and functions that make
; them, the uses that end the run, the few that take them without that
; message, and the limit itself. One failing case per run.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel -D CASE=0 %s > out.txt 2> err.txt
; RUN: FileCheck --check-prefix=OK --match-full-lines %s < out.txt
; RUN: count 0 < err.txt
; RUN: od -An -tx1 -v low.bin | FileCheck --check-prefix=BYTES %s
; RUN: %errcases %s 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 36 37 38 39

h = 1 << 1023
below = ((1 << 1023) - (1 << 969) - 1) * 2 + 1  ; the last integer that fits
big = 1 << 2000
        org &2000
if CASE = 0
; Taken without a message: an assignment, brackets, print, defined(, assert,
; randomize; equw, equd, an immediate and an indirect operand keep the low
; bits, all 0. (error writes it too: case 39.)
copy = big
; OK: {{^}}11481306952742545242{{[0-9]+}}029376
        print (copy)
; OK-NEXT: -1 -1
        print defined("big"), " ", below + 0 = below
        assert big
        randomize big
        equw big
        equd big
        lda #big
        lda (big),y
        jmp (big)
; Each of these makes one, and none of them ends the run; printed in full.
made0 = h + h
; OK-NEXT: 179769313486231590772930519078902473361797697894230657273430081157732675805500963132708477322407536021120113879871393357658789768814416622492847430639474124377767893424865485276302219601246094119453082952085005768838150682342462881473913110540827237163350510684586298239947245938479716304835356329624224137216
        print made0
made1 = -h - h
; OK-NEXT: -179769313486231590772930519078902473361797697894230657273430081157732675805500963132708477322407536021120113879871393357658789768814416622492847430639474124377767893424865485276302219601246094119453082952085005768838150682342462881473913110540827237163350510684586298239947245938479716304835356329624224137216
        print made1
made2 = h * 2
; OK-NEXT: 179769313486231590772930519078902473361797697894230657273430081157732675805500963132708477322407536021120113879871393357658789768814416622492847430639474124377767893424865485276302219601246094119453082952085005768838150682342462881473913110540827237163350510684586298239947245938479716304835356329624224137216
        print made2
made3 = 1 << 1024
; OK-NEXT: 179769313486231590772930519078902473361797697894230657273430081157732675805500963132708477322407536021120113879871393357658789768814416622492847430639474124377767893424865485276302219601246094119453082952085005768838150682342462881473913110540827237163350510684586298239947245938479716304835356329624224137216
        print made3
made4 = h | (h - 1)
; OK-NEXT: 179769313486231590772930519078902473361797697894230657273430081157732675805500963132708477322407536021120113879871393357658789768814416622492847430639474124377767893424865485276302219601246094119453082952085005768838150682342462881473913110540827237163350510684586298239947245938479716304835356329624224137215
        print made4
made5 = h ^ (h - 1)
; OK-NEXT: 179769313486231590772930519078902473361797697894230657273430081157732675805500963132708477322407536021120113879871393357658789768814416622492847430639474124377767893424865485276302219601246094119453082952085005768838150682342462881473913110540827237163350510684586298239947245938479716304835356329624224137215
        print made5
made6 = -(h + (h >> 1)) & -((h >> 1) + 1)
; OK-NEXT: -179769313486231590772930519078902473361797697894230657273430081157732675805500963132708477322407536021120113879871393357658789768814416622492847430639474124377767893424865485276302219601246094119453082952085005768838150682342462881473913110540827237163350510684586298239947245938479716304835356329624224137216
        print made6
made7 = ~below
; OK-NEXT: -179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017977587207096330286416692887910946555547851940402630657488671505820681908902000708383676273854845817711531764475730270069855571366959622842914819860834936475292719074168444365510704342711559699508093042880177904174497792
        print made7
made8 = val("1" + "0" * 310)
; OK-NEXT: 10000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000
        print made8
made9 = &10000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000
; OK-NEXT: 179769313486231590772930519078902473361797697894230657273430081157732675805500963132708477322407536021120113879871393357658789768814416622492847430639474124377767893424865485276302219601246094119453082952085005768838150682342462881473913110540827237163350510684586298239947245938479716304835356329624224137216
        print made9
        save "low.bin", &2000, P%
; BYTES: 00 00 00 00 00 00 a9 00 b1 00 6c 00 00
elif CASE = 1
; The first use as a number of what + made ends the run.
made = h + h
; C1: *** error in pass 2: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        print made + 0
elif CASE = 2
; The first use as a number of what - made ends the run.
made = -h - h
; C2: *** error in pass 2: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        print made + 0
elif CASE = 3
; The first use as a number of what * made ends the run.
made = h * 2
; C3: *** error in pass 2: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        print made + 0
elif CASE = 4
; The first use as a number of what << made ends the run.
made = 1 << 1024
; C4: *** error in pass 2: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        print made + 0
elif CASE = 5
; The first use as a number of what | made ends the run.
made = h | (h - 1)
; C5: *** error in pass 2: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        print made + 0
elif CASE = 6
; The first use as a number of what ^ made ends the run.
made = h ^ (h - 1)
; C6: *** error in pass 2: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        print made + 0
elif CASE = 7
; The first use as a number of what & made ends the run.
made = -(h + (h >> 1)) & -((h >> 1) + 1)
; C7: *** error in pass 2: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        print made + 0
elif CASE = 8
; The first use as a number of what ~ made ends the run.
made = ~below
; C8: *** error in pass 2: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        print made + 0
elif CASE = 9
; The first use as a number of what val( made ends the run.
made = val("1" + "0" * 310)
; C9: *** error in pass 2: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        print made + 0
elif CASE = 10
; The first use as a number of what a literal made ends the run.
made = &10000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000
; C10: *** error in pass 2: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        print made + 0
elif CASE = 11
; C11: *** error in pass 2: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        print -big
elif CASE = 12
; C12: *** error in pass 2: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        print lo(big)
elif CASE = 13
; C13: *** error in pass 2: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        print big > 0
elif CASE = 14
; C14: *** error in pass 2: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        print big = big
elif CASE = 15
; C15: *** error in pass 2: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        print "a" << big
elif CASE = 16
; C16: *** error in pass 2: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        print str$(big)
elif CASE = 17
; C17: *** error in pass 1: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        lda big
elif CASE = 18
; C18: *** error in pass 1: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        jmp big
elif CASE = 19
; C19: *** error in pass 1: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        sta big,x
elif CASE = 20
; C20: *** error in pass 2: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        equb big
elif CASE = 21
; C21: *** error in pass 2: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        equs big
elif CASE = 22
; C22: *** error in pass 1: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        org big
elif CASE = 23
; C23: *** error in pass 1: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        skip big
elif CASE = 24
; C24: *** error in pass 1: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        align big
elif CASE = 25
; C25: *** error in pass 1: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        canvas big
elif CASE = 26
; C26: *** error in pass 1: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        cpu big
elif CASE = 27
; C27: *** error in pass 1: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        if big : endif
elif CASE = 28
; C28: *** error in pass 1: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        if 0 : elif big : endif
elif CASE = 29
; C29: *** error in pass 1: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        for i, 1, big : next
elif CASE = 30
; C30: *** error in pass 2: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        save "x.bin", big, big + 1
elif CASE = 31
; C31: *** error in pass 2: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        copyblock big, 1, 2
elif CASE = 32
; C32: *** error in pass 2: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        clear big, 1
elif CASE = 33
; C33: *** error in pass 1: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        incbin "low.bin", big
elif CASE = 34
; C34: *** error in pass 2: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        warn big
elif CASE = 35
; C35: *** error in pass 2: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        export "x.txt"
elif CASE = 36
; C36: *** error in pass 2: file {{.*}}large-integers.asm, line [[@LINE+1]]: value out of range for directive 'guard'
        guard big
elif CASE = 37
; C37: *** error in pass 2: file {{.*}}large-integers.asm, line [[@LINE+1]]: branch out of range by {{[0-9]+}} bytes
        bne big
elif CASE = 38
; C38: *** error in pass 2: file {{.*}}large-integers.asm, line [[@LINE+1]]: integer too large to convert to a floating-point number
        print below + 1 + 0
elif CASE = 39
; C39: {{^}}11481306952742545242{{[0-9]+}}029376
; C39-NEXT: *** error in pass 2: file {{.*}}large-integers.asm, line [[@LINE+1]]: user generated error
        error big
endif
