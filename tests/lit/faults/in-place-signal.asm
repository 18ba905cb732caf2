; A listing rewritten in place (through a descriptor's name) over a longer
; old one, with a signal that comes before the rewrite starts (injected when
; the listing's file is opened) or while it is under way (at the
; reservation of its room, its write, its cut): the listing ends as the old
; one or the new one, never the new text followed by the old tail, and the
; run ends by the signal (SIGINT: with its report and status 1). (lit starts
; its tests with SIGINT ignored, which the run would keep: env gives the
; signal its default action back.)
; REQUIRES: strace
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel -D N=4000 -D V=2 -l old.lst %s > /dev/null 2>&1
; RUN: %vorel -D N=2000 -D V=1 -l new.lst %s > /dev/null 2>&1
; RUN: sh -c 'for call in fcntl fallocate pwrite64 ftruncate; do for sig in TERM HUP INT; do \
; RUN:   cp old.lst out.lst; \
; RUN:   env --default-signal=INT strace -qq -o /dev/null -P out.lst -e trace=$call \
; RUN:     -e inject=$call:signal=SIG$sig:when=1 \
; RUN:     %vorel -D N=2000 -D V=1 -l /dev/fd/3 %s 3<> out.lst > /dev/null 2> err.txt; status=$?; \
; RUN:   if cmp -s out.lst old.lst; then got=old; elif cmp -s out.lst new.lst; then got=new; \
; RUN:   else got=other; fi; echo "$call SIG$sig: status $status, listing $got"; \
; RUN:   grep "^\*\*\*" err.txt; \
; RUN: done; done' | FileCheck %s

; CHECK:      fcntl SIGTERM: status 143, listing old
; CHECK-NEXT: *** warning in pass 2: no 'save' directive found
; CHECK-NEXT: fcntl SIGHUP: status 129, listing old
; CHECK-NEXT: *** warning in pass 2: no 'save' directive found
; CHECK-NEXT: fcntl SIGINT: status 1, listing old
; CHECK-NEXT: *** warning in pass 2: no 'save' directive found
; CHECK-NEXT: *** error in pass 2: assembler interrupted by user
; CHECK-NEXT: fallocate SIGTERM: status 143, listing new
; CHECK-NEXT: *** warning in pass 2: no 'save' directive found
; CHECK-NEXT: fallocate SIGHUP: status 129, listing new
; CHECK-NEXT: *** warning in pass 2: no 'save' directive found
; CHECK-NEXT: fallocate SIGINT: status 1, listing new
; CHECK-NEXT: *** warning in pass 2: no 'save' directive found
; CHECK-NEXT: *** error in pass 2: assembler interrupted by user
; CHECK-NEXT: pwrite64 SIGTERM: status 143, listing new
; CHECK-NEXT: *** warning in pass 2: no 'save' directive found
; CHECK-NEXT: pwrite64 SIGHUP: status 129, listing new
; CHECK-NEXT: *** warning in pass 2: no 'save' directive found
; CHECK-NEXT: pwrite64 SIGINT: status 1, listing new
; CHECK-NEXT: *** warning in pass 2: no 'save' directive found
; CHECK-NEXT: *** error in pass 2: assembler interrupted by user
; CHECK-NEXT: ftruncate SIGTERM: status 143, listing new
; CHECK-NEXT: *** warning in pass 2: no 'save' directive found
; CHECK-NEXT: ftruncate SIGHUP: status 129, listing new
; CHECK-NEXT: *** warning in pass 2: no 'save' directive found
; CHECK-NEXT: ftruncate SIGINT: status 1, listing new
; CHECK-NEXT: *** warning in pass 2: no 'save' directive found
; CHECK-NEXT: *** error in pass 2: assembler interrupted by user

        org &2000
        for i, 1, N : lda #V : next
