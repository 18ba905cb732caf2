; A source path holding a double quote still gives a valid JSON document:
; the quote is escaped.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: printf '.here\n        nop\n' > 'say"hi".asm'
; RUN: %vorel -s out.map 'say"hi".asm' > /dev/null 2>&1
; RUN: FileCheck --match-full-lines --strict-whitespace %s < out.map
; RUN: python3 -m json.tool out.map > /dev/null

; CHECK:  "sources": [
; CHECK-NEXT:    "/{{.*}}/say\"hi\".asm"
; CHECK:    "0000:0:2:9:here"
