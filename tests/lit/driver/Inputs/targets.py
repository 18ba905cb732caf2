"""Runs vorel on one source with each set of report options of a table, each
in a fresh folder, and shows how each run ended and the files it left.

usage: targets.py <vorel> <source> <workdir>

The folder of each run holds data.bin ("ABC"), a symbolic link data.link and
a hard link hard.bin to it, old.txt ("old") and a link old.link to it, and
the source as prog.asm. For each case it prints the command line, the exit
status, the standard error stream, and each file left with its first bytes
(a listing shows as <listing>, a sourcemap as <sourcemap>, an export
file as <export>).
"""
import os
import shutil
import subprocess
import sys

CASES = [
    # Files that the run reads as data, under any name.
    ["-l", "data.bin"],
    ["-s", "data.link"],
    ["-l", "hard.bin"],
    # Files that pass 2 writes: the save's block and .inf file, the export.
    ["-s", "OUT"],
    ["-l", "OUT.inf"],
    ["-l", "e.txt"],
    # The listing and the sourcemap on one file, new or old, under one name
    # or two; a data file says so first.
    ["-l", "x", "-s", "x"],
    ["-l", "old.txt", "-s", "old.link"],
    ["-l", "data.bin", "-s", "data.bin"],
    # Two files: both written.
    ["-l", "x", "-s", "y"],
]


def shown(path):
    with open(path, "rb") as f:
        head = f.read(80)
    for kind in ("Listing", "Export"):
        if (kind + " generated").encode() in head:
            return "<" + kind.lower() + ">"
    if head.startswith(b"{"):
        return "<sourcemap>"
    return repr(head[:12])[2:-1]


def main():
    vorel, source, workdir = sys.argv[1:4]
    for n, args in enumerate(CASES):
        folder = os.path.join(workdir, str(n))
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        shutil.copy(source, os.path.join(folder, "prog.asm"))
        for name, text in (("data.bin", b"ABC"), ("old.txt", b"old")):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(text)
        os.symlink("data.bin", os.path.join(folder, "data.link"))
        os.link(os.path.join(folder, "data.bin"), os.path.join(folder, "hard.bin"))
        os.symlink("old.txt", os.path.join(folder, "old.link"))
        run = subprocess.run([vorel, *args, "prog.asm"], cwd=folder, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, timeout=60)
        print("$ vorel " + " ".join(args))
        print("status", run.returncode)
        sys.stdout.write(run.stderr.decode().replace(folder, "<dir>"))
        left = sorted(set(os.listdir(folder)) - {"prog.asm", "data.link", "old.link"})
        print("files: " + ", ".join(name + " " + shown(os.path.join(folder, name))
                                    for name in left))


main()
