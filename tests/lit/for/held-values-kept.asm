; The bound on the bytes of values held counts what a run keeps, not what it
; computes: pass 1 computes a symbol's text afresh at every use and keeps
; none; pass 2 keeps it once, from the first use that replaces its expression
; by its value, however often it is read after; the longer text made from it
; in every iteration is dropped at the end of its statement. (A name is
; never assigned twice in one scope: each iteration's names are its own.)
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel %s > out.txt 2> err.txt
; RUN: FileCheck --match-full-lines %s < out.txt

text = ("ab" * 512) * 1024
        for i, 1, 40
          if text + str$(i) = text
            error "equal"
          endif
        next
; CHECK:vorel {{.*}}
; CHECK-NEXT:1048576
        print len(text)
