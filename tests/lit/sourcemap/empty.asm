; A program without code or labels: one source, an empty line in place of
; the mappings.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel -s out.map %s > /dev/null 2> err.txt
; RUN: count 0 < err.txt
; RUN: FileCheck --match-full-lines --strict-whitespace %s < out.map
; RUN: python3 -m json.tool out.map > /dev/null

; CHECK:{
; CHECK-NEXT:  "sourcemap-maker": {
; CHECK-NEXT:    "name": "vorel",
; CHECK-NEXT:    "version": "0.18"
; CHECK-NEXT:  },
; CHECK-NEXT:  "sources": [
; CHECK-NEXT:    "/{{.*}}/sourcemap/empty.asm"
; CHECK-NEXT:  ],
; CHECK-NEXT:  "mappings": [
; CHECK-EMPTY:
; CHECK-NEXT:  ]
; CHECK-NEXT:}
; CHECK-NOT:{{.}}

        warn 0
