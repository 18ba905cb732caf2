"""Sends SIGINT to a vorel run while it waits to write, and checks that the
run reports it at once rather than after the wait.

usage: interrupt.py <pass1|pass2> <vorel> <source> <workdir>

pass1: with -v, the source includes an empty file many times, so pass 1
       writes progress lines to a pipe that holds 4 KB and that nobody reads.
pass2: the source saves a 64 KB block to a FIFO whose buffer holds 4 KB.
Once the pipe is full, the signal is sent; the run's report must come while
the pipe is still full, and only then is the pipe read empty. Prints the
exit status and the standard error text of the run.
"""
import fcntl
import os
import select
import signal
import subprocess
import sys
import termios
import time

F_SETPIPE_SZ = 1031
PIPE_SIZE = 4096

mode, vorel, source, workdir = sys.argv[1:5]
os.chdir(workdir)
signal.alarm(60)  # never hang the test suite


def default_sigint():
    # lit starts its tests with SIGINT ignored, and a run started so keeps
    # ignoring it, as a background job must: the run here is to take it.
    signal.signal(signal.SIGINT, signal.SIG_DFL)


def wait_until_full(fd):
    while True:
        waiting = bytearray(4)
        fcntl.ioctl(fd, termios.FIONREAD, waiting)
        if int.from_bytes(waiting, sys.byteorder) >= PIPE_SIZE:
            return
        time.sleep(0.01)


if mode == "pass1":
    open("empty.asm", "w").close()
    read_fd, write_fd = os.pipe()
    fcntl.fcntl(write_fd, F_SETPIPE_SZ, PIPE_SIZE)
    run = subprocess.Popen([vorel, "-v", "-D", "CASE=1", source], stdout=write_fd,
                           stderr=subprocess.PIPE, preexec_fn=default_sigint)
    os.close(write_fd)
else:
    os.mkfifo("block.bin")
    read_fd = os.open("block.bin", os.O_RDONLY | os.O_NONBLOCK)
    fcntl.fcntl(read_fd, F_SETPIPE_SZ, PIPE_SIZE)
    run = subprocess.Popen([vorel, "-D", "CASE=2", source], stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, preexec_fn=default_sigint)
wait_until_full(read_fd)
run.send_signal(signal.SIGINT)
# The report comes while the pipe is still full: the write was cut short.
ready, _, _ = select.select([run.stderr], [], [], 10)
err = os.read(run.stderr.fileno(), 65536).decode() if ready else "(no report while blocked)\n"
os.set_blocking(read_fd, True)
while os.read(read_fd, 65536):
    pass
os.close(read_fd)
err += run.stderr.read().decode()
print("status", run.wait())
sys.stdout.write(err)
