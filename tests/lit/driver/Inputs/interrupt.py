"""Sends SIGINT to a vorel run while it waits on a FIFO, then lets it go on.

usage: interrupt.py <pass1|pass2> <vorel> <source> <workdir>

pass1: the input file itself is a FIFO; vorel waits in pass 1 to read it.
pass2: the source saves to a FIFO; vorel waits in pass 2 to write it.
Prints the exit status and the standard error text of the run.
"""
import os
import signal
import subprocess
import sys
import time

mode, vorel, source, workdir = sys.argv[1:5]
os.chdir(workdir)
signal.alarm(60)  # never hang the test suite

if mode == "pass1":
    os.mkfifo("input.asm")
    run = subprocess.Popen([vorel, "input.asm"], stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE)
    time.sleep(1)  # vorel is blocked opening the FIFO
    run.send_signal(signal.SIGINT)
    with open(source, "rb") as src, open("input.asm", "wb") as fifo:
        fifo.write(src.read())
else:
    os.mkfifo("block.bin")
    run = subprocess.Popen([vorel, source], stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE)
    time.sleep(1)  # vorel is blocked creating the saved file
    run.send_signal(signal.SIGINT)
    with open("block.bin", "rb") as fifo:
        fifo.read()

err = run.stderr.read().decode()
print("status", run.wait())
sys.stdout.write(err)
