"""Sends SIGINT to a vorel run while it waits on a FIFO, then lets it go on.

usage: interrupt.py <pass1|pass2> <vorel> <source> <workdir>

pass1: the input file itself is a FIFO; the signal arrives once vorel has
       opened it and waits to read the source.
pass2: the source saves a 64 KB block to a FIFO whose buffer holds 4 KB; the
       signal arrives once vorel has started writing and waits for room.
Prints the exit status and the standard error text of the run.
"""
import fcntl
import os
import select
import signal
import subprocess
import sys
import time

F_SETPIPE_SZ = 1031

mode, vorel, source, workdir = sys.argv[1:5]
os.chdir(workdir)
signal.alarm(60)  # never hang the test suite


def start(*args):
    return subprocess.Popen([vorel, *args], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


if mode == "pass1":
    os.mkfifo("input.asm")
    run = start("input.asm")
    # A writer can open the FIFO only once vorel holds it open for reading.
    fd = None
    while fd is None and run.poll() is None:
        try:
            fd = os.open("input.asm", os.O_WRONLY | os.O_NONBLOCK)
        except OSError:
            time.sleep(0.01)
    if fd is not None:
        run.send_signal(signal.SIGINT)
        with open(source, "rb") as src:
            os.set_blocking(fd, True)
            os.write(fd, src.read())
        os.close(fd)
else:
    os.mkfifo("block.bin")
    fd = os.open("block.bin", os.O_RDONLY | os.O_NONBLOCK)
    fcntl.fcntl(fd, F_SETPIPE_SZ, 4096)
    run = start(source)
    select.select([fd], [], [])  # vorel has begun to write the block
    time.sleep(0.2)
    run.send_signal(signal.SIGINT)
    os.set_blocking(fd, True)
    while os.read(fd, 65536):
        pass
    os.close(fd)

err = run.stderr.read().decode()
print("status", run.wait())
sys.stdout.write(err)
