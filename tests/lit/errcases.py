#!/usr/bin/env python3
"""Runs the error cases of one test file.

Usage: errcases.py VOREL SOURCE N...

For each N, assembles SOURCE with -D CASE=N and requires exit status 1 and a
standard error stream whose every line matches the file's C<N>: lines.
"""
import subprocess
import sys


def main() -> int:
    vorel, source, *cases = sys.argv[1:]
    failed = 0
    for n in cases:
        run = subprocess.run([vorel, "-D", f"CASE={n}", source],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if run.returncode != 1:
            print(f"case {n}: exit status {run.returncode}, expected 1")
            sys.stdout.write(run.stderr.decode("utf-8", "replace"))
            failed += 1
            continue
        check = subprocess.run(["FileCheck", f"--check-prefix=C{n}", "--match-full-lines",
                                "--implicit-check-not={{.}}", source],
                               input=run.stderr, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT)
        if check.returncode != 0:
            print(f"case {n}:")
            sys.stdout.write(check.stdout.decode("utf-8", "replace"))
            failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
