#!/usr/bin/env python3
"""Installs the build that holds VOREL under PREFIX, as a user does, and
leaves the build's install manifest as it was (it names the user's own
installation, which an uninstall reads).

Usage: install.py VOREL PREFIX
"""
import os
import subprocess
import sys


def main() -> int:
    vorel, prefix = sys.argv[1:]
    # The build folder is the one with CMake's cache: the tested program may
    # stand in a folder below it.
    build = os.path.dirname(os.path.abspath(vorel))
    while not os.path.exists(os.path.join(build, "CMakeCache.txt")):
        parent = os.path.dirname(build)
        if parent == build:
            sys.stderr.write("install.py: no CMake build folder above %s\n" % vorel)
            return 1
        build = parent
    manifest = os.path.join(build, "install_manifest.txt")
    try:
        with open(manifest, "rb") as f:
            kept = f.read()
    except FileNotFoundError:
        kept = None
    try:
        run = subprocess.run(["cmake", "--install", build, "--prefix", prefix],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    finally:
        if kept is None:
            if os.path.exists(manifest):
                os.remove(manifest)
        else:
            with open(manifest, "wb") as f:
                f.write(kept)
    if run.returncode != 0:
        sys.stdout.write(run.stdout.decode("utf-8", "replace"))
    return run.returncode


if __name__ == "__main__":
    sys.exit(main())
