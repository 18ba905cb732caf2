"""Sends two SIGTERMs to a vorel run while it writes an export file, the
second before the run has taken the first up, and reports what is left.

usage: second_signal.py <vorel> <source> <workdir>

The source exports a constant whose text takes several writes to the
export's temporary file, all within the writing of that one entry, where
the run takes no signal up. A first run under strace finds those writes;
the signals are then injected at the second and the third: the first is
noted, the second ends the process at once, by the signal. Prints how the
run ended, the temporary files left and whether the export file is the old
one.
"""
import os
import re
import signal
import subprocess
import sys

vorel, source, workdir = sys.argv[1:4]
os.chdir(workdir)
with open("e.txt", "w") as f:
    f.write("old")


def run(*strace_options):
    return subprocess.run(["strace", "-qq", "-e", "trace=write", *strace_options, "--", vorel,
                           source], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          timeout=60).returncode


run("-y", "-o", "trace.txt")
writes = []
for n, line in enumerate(open("trace.txt"), 1):
    if re.match(r"write\(\d+<[^>]*/\.vorel-", line):
        writes.append(n)
os.remove("trace.txt")
with open("e.txt", "w") as f:
    f.write("old")
if len(writes) < 3 or writes[2] != writes[1] + 1:
    sys.exit("the export's writes are not as expected: %s" % writes)
status = run("-o", "/dev/null", "-e", "inject=write:signal=SIGTERM:when=%d..%d" % tuple(writes[1:3]))
print("status", status if status >= 0 else signal.Signals(-status).name)
print("temporary files", sorted(n for n in os.listdir(".") if n.startswith(".vorel-")))
print("e.txt", "old" if open("e.txt").read() == "old" else "not old")
