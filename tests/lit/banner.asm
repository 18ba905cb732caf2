; The banner is the first line of every run.
; RUN: %vorel %s | FileCheck %s --match-full-lines
; CHECK: vorel v0.18 (0012) - {{.+}}
