"""Sends one SIGTERM to a vorel run that writes a report to a standard
stream whose pipe nobody reads, and reports how the run ended.

usage: stalled.py <stdout|stderr> <vorel> <source>

The run writes the listing to /dev/stdout (stdout) or the sourcemap to
/dev/stderr (stderr), into a pipe that holds one page: the report's first
write moves what fits and then waits for room. The signal
is sent then; the run is to end by it at once. The pipe is read empty only
when the run has not ended within the guard's time (or to let it go after
that), so a run that ignores the signal ends otherwise (SIGPIPE once the
reader goes) and says so. Prints the way the run ended.
"""
import fcntl
import os
import signal
import subprocess
import sys
import termios
import time

F_SETPIPE_SZ = 1031
PAGE = 4096
GUARD = 20  # seconds; only against a hang, never a measure

stream, vorel, source = sys.argv[1:4]
signal.alarm(60)  # never hang the test suite
read_fd, write_fd = os.pipe()
fcntl.fcntl(write_fd, F_SETPIPE_SZ, PAGE)
if stream == "stdout":
    run = subprocess.Popen([vorel, "-l", "/dev/stdout", source], stdout=write_fd,
                           stderr=subprocess.DEVNULL)
else:
    run = subprocess.Popen([vorel, "-s", "/dev/stderr", source], stdout=subprocess.DEVNULL,
                           stderr=write_fd)
os.close(write_fd)


def state(pid):
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def waiting_bytes():
    count = bytearray(4)
    fcntl.ioctl(read_fd, termios.FIONREAD, count)
    return int.from_bytes(count, sys.byteorder)


# Waiting: asleep with part of the report in the pipe (nothing else can
# make the run sleep).
while not (waiting_bytes() > 0 and state(run.pid) == "S"):
    if run.poll() is not None:
        sys.exit("the run ended without waiting")
    time.sleep(0.01)
run.send_signal(signal.SIGTERM)
try:
    status = run.wait(GUARD)
except subprocess.TimeoutExpired:
    print("still running after SIGTERM")
    os.close(read_fd)
    status = run.wait()
print("status", status if status >= 0 else signal.Signals(-status).name)
