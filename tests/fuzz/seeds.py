#!/usr/bin/env python3
"""Writes the fuzz target's seed bundles made from the end-to-end tests.

Usage: seeds.py LIT_DIR OUT_DIR

Each tests/lit/**/*.asm becomes one bundle per value of CASE it is run with
(0 and the numbers of its %errcases line): the source, the files of its
test's Inputs folder as parts, and the "-D CASE=<n>" option (see
fuzz_assemble.cpp for the bundle format). Tests that cannot run in the
sanitizer build (they limit the address space) are left out.
"""
import pathlib
import re
import sys

MAX_PART = 16384  # larger inputs files are left out


def parts_of(inputs: pathlib.Path) -> bytes:
    out = b""
    if not inputs.is_dir():
        return out
    for f in sorted(inputs.rglob("*")):
        if f.is_file() and not f.is_symlink() and f.stat().st_size <= MAX_PART:
            name = "Inputs/" + f.relative_to(inputs).as_posix()
            out += b"\n;--- " + name.encode() + b"\n" + f.read_bytes()
    return out


def main() -> int:
    lit, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    count = 0
    for src in sorted(lit.rglob("*.asm")):
        if "Inputs" in src.parts or "Output" in src.parts:
            continue
        text = src.read_bytes()
        if b"UNSUPPORTED: sanitized" in text:
            continue
        cases = {0}
        for m in re.finditer(rb"%errcases %s([ 0-9]*)", text):
            cases.update(int(n) for n in m.group(1).split())
        files = parts_of(src.parent / "Inputs") if b"Inputs/" in text else b""
        for n in sorted(cases):
            option = b"\n;--- -D CASE=%d\n" % n if b"CASE" in text else b""
            name = src.relative_to(lit).as_posix().replace("/", "_")
            (out / f"{name}.{n}").write_bytes(text + files + option)
            count += 1
            if not option:
                break
    print(f"{count} seeds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
