"""Sends SIGTERM or SIGHUP to a vorel run at the moment it waits to write
while a temporary output file exists, and reports how the run ended and
what it left behind.

usage: terminate.py <TERM|HUP|NOHUP|NOINT> <vorel> <source> <workdir>

The source saves a block and exports its labels in pass 2, and the run
writes a listing and a sourcemap (-l, -s) after pass 2; under -v it
announces each of these files once their temporary file exists. Standard
output is a pipe that holds one page and already holds one byte, and that
nobody reads, so the run waits at its first write of a full buffer. The
source prints PAD empty lines first, so that this write is the announce
line of the listing: a first run measures where that line starts.

NOHUP starts the run with SIGHUP ignored, as nohup does: the SIGHUP must
not end it, and a SIGTERM then does. NOINT starts it with SIGINT ignored,
as a shell starts a script's background job, which the keyboard's Ctrl-C
for the job in the foreground also reaches: the same holds for SIGINT.
Prints what was seen, one fact a line.
"""
import fcntl
import os
import signal
import subprocess
import sys
import time

F_SETPIPE_SZ = 1031
PAGE = 4096

mode, vorel, source, workdir = sys.argv[1:5]
os.chdir(workdir)
signal.alarm(50)  # never hang the test suite
OUTPUTS = ["code.bin", "code.bin.inf", "e.txt", "x.lst", "y.map"]
ARGS = ["-v", "-l", "x.lst", "-s", "y.map"]


def temporaries():
    return sorted(n for n in os.listdir(".") if n.startswith(".vorel-"))


def listing_offset(pad):
    out = subprocess.run([vorel, *ARGS, "-D", "PAD=%d" % pad, source], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, check=True).stdout
    return out.index(b"\nCreating listing")


# The announce line is to be written from one byte before the end of the
# first buffer, which the full pipe cannot take.
pad = PAGE - 1 - listing_offset(0)
if listing_offset(pad) != PAGE - 1:
    sys.exit("the announce line does not move with PAD")
new = {name: open(name, "rb").read() for name in OUTPUTS}
for name in OUTPUTS:
    with open(name, "wb") as f:
        f.write(b"old " + name.encode())

read_fd, write_fd = os.pipe()
fcntl.fcntl(write_fd, F_SETPIPE_SZ, PAGE)
os.write(write_fd, b"!")
IGNORED = {"NOHUP": signal.SIGHUP, "NOINT": signal.SIGINT}.get(mode)
ignore = (lambda: signal.signal(IGNORED, signal.SIG_IGN)) if IGNORED else None
run = subprocess.Popen([vorel, *ARGS, "-D", "PAD=%d" % pad, source], stdout=write_fd,
                       stderr=subprocess.PIPE, preexec_fn=ignore)
os.close(write_fd)


def state(pid):
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0]


# Waiting: asleep (in the write) while the listing's temporary file exists.
while not (temporaries() and state(run.pid) == "S"):
    if run.poll() is not None:
        sys.exit("the run ended without waiting")
    time.sleep(0.01)
time.sleep(0.05)
print("waiting with", len(temporaries()), "temporary file")
if IGNORED:
    run.send_signal(IGNORED)
    time.sleep(0.2)
    print("after %s:" % IGNORED.name, "running" if run.poll() is None else "ended")
    run.send_signal(signal.SIGTERM)
else:
    run.send_signal(signal.SIGTERM if mode == "TERM" else signal.SIGHUP)
err = run.stderr.read()
status = run.wait()
os.close(read_fd)
print("status", status if status >= 0 else signal.Signals(-status).name)
print("stderr", repr(err.decode()))
print("temporary files", temporaries())
for name in OUTPUTS:
    text = open(name, "rb").read()
    print(name, "old" if text == b"old " + name.encode() else "new" if text == new[name] else
          "other")
