; A loop whose `for` line ends at the `for`, with empty lines, a nested loop
; and data bytes of every kind in each iteration: the listing, the sourcemap
; and the bytes show each iteration's own values, whether a byte's value is
; small (kept with its line) or wide, and a label of each iteration's scope.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel -l out.lst -s out.map %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: FileCheck --check-prefix=LIST --match-full-lines --strict-whitespace %s < out.lst
; RUN: FileCheck --check-prefix=MAP --match-full-lines --strict-whitespace %s < out.map
; RUN: od -An -tx1 code.bin | FileCheck --check-prefix=BIN --match-full-lines %s

; LIST:.start
; LIST-NEXT:  1900 a9 00    lda #&00 ; 0
; LIST-NEXT:  1902  00 01 ff ff 61 62 01 03 ....ab..
; LIST-NEXT:  190a  ff 61 62 02 06 fe       .ab.....
; LIST-NEXT:.local
; LIST-NEXT:  1910  10                      ........
; LIST-NEXT:  1911 a9 01    lda #&01 ; 1
; LIST-NEXT:  1913  01 03 00 00 61 62 01 03 ....ab..
; LIST-NEXT:  191b  00 61 62 02 06 ff       .ab.....
; LIST-NEXT:.local
; LIST-NEXT:  1921  21                      !.......
; LIST-NEXT:  1922 a9 02    lda #&02 ; 2
; LIST-NEXT:  1924  02 05 01 01 61 62 01 03 ....ab..
; LIST-NEXT:  192c  01 61 62 02 06 00       .ab.....
; LIST-NEXT:.local
; LIST-NEXT:  1932  32                      2.......
; LIST-NEXT:.end
; LIST-NEXT:  1933

; MAP:  "mappings": [
; MAP-NEXT:    "1900:0:[[#@LINE+18]]:11:start",
; MAP-NEXT:    "1910:0:0:0:local",
; MAP-NEXT:    "1911:0:[[#@LINE+16]]:11",
; MAP-NEXT:    "1921:0:0:0:local",
; MAP-NEXT:    "1922:0:[[#@LINE+14]]:11",
; MAP-NEXT:    "1932:0:0:0:local",
; MAP-NEXT:    "1933:0:0:0:end"
; MAP-NEXT:  ]

; BIN:a9 00 00 01 ff ff 61 62 01 03 ff 61 62 02 06 fe
; BIN-NEXT:10 a9 01 01 03 00 00 61 62 01 03 00 61 62 02 06
; BIN-NEXT:ff 21 a9 02 02 05 01 01 61 62 01 03 01 61 62 02
; BIN-NEXT:06 00 32

        org &1900
.start
        for i, 0, 2

          lda #i
          equb i, i * 2 + 1
          equb 131071 + i, -131073 + i   ; at and beyond the small values
          for j, 1, 2
            equs "ab", j
            equb j * 3, i - j

          next
.local    equb local - start
        next
.end
        save "code.bin", start, end
