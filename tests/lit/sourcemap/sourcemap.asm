; The sourcemap of a program with includes (a file included twice keeps one
; entry), several labels at one address, labels on data and after the last
; byte, a loop body assembled twice and a macro expansion.
; RUN: rm -rf %t && mkdir -p %t && cd %t && cp -r %S/Inputs Inputs
; RUN: %vorel -s out.map %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: FileCheck --match-full-lines --strict-whitespace %s < out.map
; RUN: python3 -m json.tool out.map > /dev/null
; Under Wine a native path has no drive to drop: the same document.
; RUN: env WINEDEBUG= %vorel -s wine.map %s > /dev/null
; RUN: diff out.map wine.map
; RUN: env WINEPREFIX=/opt/wine WINELOADERNOEXEC=1 %vorel -s wine.map %s > /dev/null
; RUN: diff out.map wine.map

; CHECK:{
; CHECK-NEXT:  "sourcemap-maker": {
; CHECK-NEXT:    "name": "vorel",
; CHECK-NEXT:    "version": "0.18"
; CHECK-NEXT:  },
; CHECK-NEXT:  "sources": [
; CHECK-NEXT:    "/{{.*}}/sourcemap/sourcemap.asm",
; CHECK-NEXT:    "/{{.*}}/Inputs/sub.asm",
; CHECK-NEXT:    "/{{.*}}/Inputs/other.asm"
; CHECK-NEXT:  ],
; CHECK-NEXT:  "mappings": [
; CHECK-NEXT:    "1900:0:[[#@LINE+22]]:9:start,begin",
; CHECK-NEXT:    "1902:1:2:9",
; CHECK-NEXT:    "1903:0:[[#@LINE+22]]:23",
; CHECK-NEXT:    "1904:0:[[#@LINE+21]]:23",
; CHECK-NEXT:    "1905:0:[[#@LINE+21]]:9",
; CHECK-NEXT:    "1906:0:[[#@LINE+20]]:7",
; CHECK-NEXT:    "1907:2:3:11",
; CHECK-NEXT:    "1909:1:2:9:from_other",
; CHECK-NEXT:    "190a:0:0:0:table",
; CHECK-NEXT:    "190e:0:0:0:end"
; CHECK-NEXT:  ]
; CHECK-NEXT:}
; CHECK-NOT:{{.}}

macro twice
        inx
      inx
endmacro

        org &1900
.start
.begin
        lda #1
        include "Inputs/sub.asm"
        for i, 1, 2 : nop : next   ; one mapping per copy
        twice                      ; the call's line, the definition's columns
        include "Inputs/other.asm"
        include "Inputs/sub.asm"   ; again: still the second source
.table  equb 1, 2, 3
        equb 4                     ; data alone: no mapping
.end
        warn 0
