; Conditions that pass 1 computes in 64 bits are recorded as integers and
; compared again in pass 2 (a difference would be a warning): values at the
; edges of the small integers pooled by index and of 64 bits, in a loop whose
; iterations take both branches, beside conditions that fall back to the
; general evaluation (doubles, integers wider than 64 bits).
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: od -An -tx1 -v code.bin | FileCheck %s --match-full-lines
; CHECK:      10 20 31 41 51 61 71 80 91 a1 b0 c0 d1 10 21 31
; CHECK-NEXT: 41 50 60 70 80 90 a0 b0 c0 d0 12 21 30 41 51 61
; CHECK-NEXT: 71 81 91 a1 b1 c0 d1
; CHECK-EMPTY:

big = &7FFFFFFFFFFFFFFF
        org &2000
.start
        for i, -1, 1
          if i : equb &11 + i : else : equb &11 + i - 1 : endif
          if i + 1 : equb &21 : else : equb &20 : endif
          if i - 1 : equb &31 : elif i : equb &30 : else : equb &30 : endif
          if i + 1023 : equb &41 : else : equb &40 : endif
          if i * 1024 : equb &51 : else : equb &50 : endif
          if big * i : equb &61 : else : equb &60 : endif
          if -big * i - i : equb &71 : else : equb &70 : endif
          if i > 0 : equb &81 : else : equb &80 : endif
          if i * 0.5 : equb &91 : else : equb &90 : endif
          if i * (1 << 64) : equb &A1 : else : equb &A0 : endif
          if (i * (1 << 64)) >> 64 = 1 : equb &B1 : else : equb &B0 : endif
          if 0 : equb &C1 : elif i = 2 : equb &C2 : else : equb &C0 : endif
          if i = -1 : equb &D1 : elif i <> 0 : equb &D1 : else : equb &D0 : endif
        next
.end
        save "code.bin", start, end
