"""Runs memory-hungry programs under caps on the address space and requires
each run to end with status 1 and an error report: "out of memory", or the
message of the bound that the program passed first. A signal, another
status or a missing report fails the case.

usage: memory_hungry.py <vorel> <workdir> <cap in KiB>...

Prints one line per program: its name and "ok", or what went wrong.
"""
import concurrent.futures
import os
import re
import resource
import subprocess
import sys

vorel, workdir, *caps = sys.argv[1:]
os.chdir(workdir)

with open("d64k.bin", "wb") as f:
    f.write(bytes(range(256)) * 256)

NEST = 70
PROGRAMS = {
    # Copies of a 2 MiB integer for every use of its name in one expression.
    "huge-integers": "a = 1 << 16777215\nprint (" + "*".join(["a"] * 600) + ") > 0\n",
    # A loop whose every turn keeps a text of 8 MB in its scope.
    "huge-texts": "for i, 1, 200\n  t = \"abcdefgh\" * 1000000 + str$(i)\n"
                  "  print len(t)\nnext\n",
    # Results of 16 MB waiting on the stack for the operators of a nested line.
    "nested-results": "print " + "(\"0123456789abcdef\" * 1000000 < " * NEST + "1" +
                      ")" * NEST + "\n",
    # A label in every turn of a long loop: names, scopes and records.
    "many-labels": "for i, 1, 16000000\n.l\nnext\n",
    # A macro that calls itself twice, 2^24 expansions deep in one line.
    "long-expansions": "macro m n\nif n > 0\nm n - 1 : m n - 1\nendif\nendmacro\nm 24\n",
    # A line of 8 MiB, the longest there may be, of one token a byte.
    "long-line": "x = " + "-" * (8388608 - 5) + "1\n",
    # A loop of a byte a turn, cleared every turn.
    "big-loop": "for i, 1, 16000000\norg 0\nequb i\nclear 0, &10000\nnext\n",
    # A 64 KiB file included on every turn.
    "incbin-loop": "for i, 1, 100000\norg 0\nincbin \"d64k.bin\"\nclear 0, &10000\nnext\n",
    # 60 KB of text placed over itself on every turn.
    "code-loop": "t = \"0123456789abcdef\" * 3840\nfor i, 1, 2000\norg &1000\nequs t\nnext\n",
}
# The reports a run may end with: the shortage, or a bound passed first.
REPORT = re.compile(r"\*\*\* error in pass [12]: (file [^\n]*?(, line \d+)?: )?"
                    r"(out of memory|values held exceed 1073741824 bytes \(runaway loop\?\)"
                    r"|expression values exceed 1073741824 bytes"
                    r"|more than 33554432 records kept in pass 1 \(runaway loop or macro\?\)"
                    r"|maximum macro expansion depth reached \(runaway recursion\?\))\n$")



def run(name, cap):
    """The fault of one run under a cap of `cap` KiB, or None."""
    limit = int(cap) * 1024
    done = subprocess.run(
        [vorel, name + ".asm"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
        preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit)))
    err = done.stderr.decode("utf-8", "replace")
    if done.returncode == 1 and REPORT.search(err):
        return None
    return "cap %s: status %d, stderr %r" % (cap, done.returncode, err[-300:])


for name, source in PROGRAMS.items():
    with open(name + ".asm", "w") as f:
        f.write(source)
# The runs are independent: a few at a time.
with concurrent.futures.ThreadPoolExecutor(4) as pool:
    faults = {name: [pool.submit(run, name, cap) for cap in caps] for name in PROGRAMS}
failed = False
for name, runs in faults.items():
    found = [r.result() for r in runs if r.result()]
    print(name, "; ".join(found) if found else "ok")
    failed = failed or bool(found)
sys.exit(1 if failed else 0)
