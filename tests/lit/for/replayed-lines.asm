; A loop parses its body lines again on every iteration, and a line whose
; statements were all plain is read the second time from what the first
; parse found. Whatever may differ from one iteration to the next must still
; be seen: the branch a conditional takes, the processor in force, a macro
; definition that takes the body's lines in as text, a line reached from two
; positions (a `for` and its body on one line), loops nested over the same
; lines, a `next` that ends its loop in the middle of a line, and a macro
; call spliced in front of a loop on a later iteration.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: od -An -tx1 -v code.bin | FileCheck --check-prefix=BYTES --match-full-lines %s

; BYTES:      b0 ea c0 ea a1 ea b2 ea c2 ea a3 c3 ea 80 01 ea
; BYTES-NEXT: 02 01 ea 20 30 00 01 02 ff 10 11 12 ff a9 00 95
; BYTES-NEXT: 70 34 12 00 00 00 00 61 00 a9 01 95 b0 35 12 01
; BYTES-NEXT: 00 00 00 61 01 a9 02 95 f0 36 12 02 00 00 00 61
; BYTES-NEXT: 02 50 51 ee 52 53 ee 54 55

        org &2000
.start
        ; another branch on every other iteration
        for i, 0, 3
          if i MOD 2
            equb &A0 + i
          else
            equb &B0 + i : nop
          endif
          if i <> 1 : equb &C0 + i : endif : nop
        next
        ; the same line, another processor
        for i, 0, 1
          cpu i
          dop #1 : nop
        next
        cpu 0
        ; from the second iteration on the body line is a macro's text
        for i, 0, 1
          if i = 1 : macro twice : endif
          equb &20 + i : equb &30 + i
          if i = 1 : endmacro : endif
        next
        ; a line parsed from its start and from the end of its `for`
        for i, 0, 1
          for j, 0, 2 : equb i * 16 + j : next : equb &FF
        next
        ; plain statements of every kind on one line
        for i, 0, 2
          lda #i : sta &70 + i * &40, x : equw &1234 + i : equd i : equs "a", i : next
        ; a macro call spliced in front of the inner loop from i = 1 on
        macro inner : equb &EE : endmacro
        macro outer v : if v : inner : endif : endmacro
        for i, 0, 2
          outer i : for j, 0, 1 : equb &50 + i * 2 + j : next
        next
.end
        save "code.bin", start, end
