; The manual has a reference section for every directive, a row of the
; function table for every function, a row of the option table for every
; option and a row of the hint table for every hint of the optimisation
; report.
; RUN: grep '^###' %S/../../../docs/manual.md | FileCheck --check-prefix=DIR %s
; RUN: grep '^| `' %S/../../../docs/manual.md | FileCheck --check-prefix=FN %s
; RUN: grep '^| `-' %S/../../../docs/manual.md | FileCheck --check-prefix=OPT %s
; RUN: grep '^| `' %S/../../../docs/manual.md | FileCheck --check-prefix=HINT %s

; DIR-DAG: `org`
; DIR-DAG: `cpu`
; DIR-DAG: `canvas`
; DIR-DAG: `skip`
; DIR-DAG: `align`
; DIR-DAG: `equb`
; DIR-DAG: `equs`
; DIR-DAG: `equw`
; DIR-DAG: `equd`
; DIR-DAG: `save`
; DIR-DAG: `export`
; DIR-DAG: `include`
; DIR-DAG: `incbin`
; DIR-DAG: `copyblock`
; DIR-DAG: `clear`
; DIR-DAG: `guard`
; DIR-DAG: `assert`
; DIR-DAG: `print`
; DIR-DAG: `error`
; DIR-DAG: `warn`
; DIR-DAG: `randomize`
; DIR-DAG: `if`
; DIR-DAG: `elif`
; DIR-DAG: `else`
; DIR-DAG: `endif`
; DIR-DAG: `for`
; DIR-DAG: `next`
; DIR-DAG: `macro`
; DIR-DAG: `endmacro`

; FN-DAG: `lo(
; FN-DAG: `hi(
; FN-DAG: `sin(
; FN-DAG: `cos(
; FN-DAG: `tan(
; FN-DAG: `asn(
; FN-DAG: `acs(
; FN-DAG: `atn(
; FN-DAG: `deg(
; FN-DAG: `rad(
; FN-DAG: `int(
; FN-DAG: `abs(
; FN-DAG: `sqr(
; FN-DAG: `sgn(
; FN-DAG: `log(
; FN-DAG: `ln(
; FN-DAG: `exp(
; FN-DAG: `rnd(
; FN-DAG: `val(
; FN-DAG: `len(
; FN-DAG: `asc(
; FN-DAG: `str$(
; FN-DAG: `str$~(
; FN-DAG: `chr$(
; FN-DAG: `lower$(
; FN-DAG: `upper$(
; FN-DAG: `time$(
; FN-DAG: `defined(

; OPT-DAG: `-D <sym>=<expr>`
; OPT-DAG: `-l <listfile>`
; OPT-DAG: `-s <sourcemap>`
; OPT-DAG: `-O`
; OPT-DAG: `-v`
; OPT-DAG: `-h`

; HINT-DAG: `replace jsr+rts with jmp`
; HINT-DAG: `pha+pla redundant?`
; HINT-DAG: `php+plp redundant?`
; HINT-DAG: `tax+txa redundant?`
; HINT-DAG: `txa+tax redundant?`
; HINT-DAG: `tay+tya redundant?`
; HINT-DAG: `tya+tay redundant?`
; HINT-DAG: `tsx+txs redundant?`
; HINT-DAG: `txs+tsx redundant?`
; HINT-DAG: `replace jmp with bxx (distance to target is … bytes)`
; HINT-DAG: `cmp #&00 really necessary?`
; HINT-DAG: `cmp #&80 really necessary?`
; HINT-DAG: and the same for `cpx` and `cpy`
