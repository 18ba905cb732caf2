; A sourcemap is valid UTF-8 JSON whatever the bytes of a file's name: a
; byte that is not part of valid UTF-8 is listed as its Latin-1 character,
; as source text reads it, and a valid UTF-8 name keeps its bytes. The input
; file's name and a folder reached through a link carry such bytes.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: python3 %S/Inputs/byte_names.py
; RUN: %vorel -s out.map lat?.asm > /dev/null 2> err.txt
; RUN: FileCheck --check-prefix=ERR %s < err.txt
; RUN: python3 -c 'import json, sys; json.load(open(sys.argv[1], encoding="utf-8"))' out.map
; RUN: FileCheck --match-full-lines --strict-whitespace %s < out.map

; ERR: *** warning in pass 2: no 'save' directive found

; CHECK:  "sources": [
; CHECK-NEXT:    "/{{.*}}/laté.asm",
; CHECK-NEXT:    "/{{.*}}/dâ©ÿ/part.inc",
; CHECK-NEXT:    "/{{.*}}/café.inc"
; CHECK-NEXT:  ],
; CHECK-NEXT:  "mappings": [
; CHECK-NEXT:    "2000:0:2:9:café",
; CHECK-NEXT:    "2002:1:1:10:inpart",
; CHECK-NEXT:    "2003:2:1:10:incafe"
; CHECK-NEXT:  ]
