; The listing of a loop shows each iteration's statements in the order they
; were assembled, with the bytes of that iteration: lines read again from
; what their first parse found list as the first parse did.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel -l out.lst %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: FileCheck --match-full-lines --strict-whitespace %s < out.lst

; CHECK:.zp
; CHECK-NEXT:  0070
; CHECK-NEXT:.start
; CHECK-NEXT:  1900 a5 70    lda zp ; &70
; CHECK-NEXT:  1902 9d 34 12 sta &1234,x
; CHECK-NEXT:  1905  00 61 62 00 19 00 01    .ab.....
; CHECK-NEXT:  190c ea       nop
; CHECK-NEXT:  190d a5 71    lda zp+1 ; &71
; CHECK-NEXT:  190f 9d 34 12 sta &1234,x
; CHECK-NEXT:  1912  01 61 62 01 19 02 03    .ab.....
; CHECK-NEXT:  1919 ea       nop
; CHECK-NEXT:  191a a5 72    lda zp+2 ; &72
; CHECK-NEXT:  191c 9d 34 12 sta &1234,x
; CHECK-NEXT:  191f  02 61 62 02 19 04 05    .ab.....
; CHECK-NEXT:  1926 ea       nop
; CHECK-NEXT:.end
; CHECK-NEXT:  1927

        org &70
.zp     skip 2
        org &1900
.start
        for i, 0, 2
          lda zp + i : sta &1234, x : equb i, "ab" : equw start + i
          for j, 0, 1 : equb i * 2 + j : next : nop
        next
.end
        save "code.bin", start, end
