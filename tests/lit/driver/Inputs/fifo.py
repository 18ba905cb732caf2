"""Runs vorel with its listing going to a FIFO that has no reader yet, and
shows how the run waits in the open, as the shell's would.

usage: fifo.py <reader|INT|TERM> <vorel> <source> <workdir>

Once the run sleeps in the open of the FIFO (the kernel's wait for the
other end), `reader` opens the FIFO and reads it to its end into got.lst;
INT or TERM sends that signal to the run instead, which is to end the wait
at once. Prints the way the run ended and its standard error text.
"""
import os
import signal
import subprocess
import sys
import time

GUARD = 20  # seconds; only against a hang, never a measure

mode, vorel, source, workdir = sys.argv[1:5]
os.chdir(workdir)
signal.alarm(60)  # never hang the test suite
os.mkfifo("fifo")


def default_sigint():
    # lit starts its tests with SIGINT ignored, and a run started so keeps
    # ignoring it, as a background job must: the run here is to take it.
    signal.signal(signal.SIGINT, signal.SIG_DFL)


def waits_for_reader(pid):
    with open("/proc/%d/wchan" % pid) as f:
        return f.read() == "wait_for_partner"


run = subprocess.Popen([vorel, "-l", "fifo", source], stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, preexec_fn=default_sigint)
while not waits_for_reader(run.pid):
    if run.poll() is not None:
        sys.exit("the run ended without waiting for a reader")
    time.sleep(0.01)
if mode == "reader":
    with open("fifo", "rb") as f:
        text = f.read()
    with open("got.lst", "wb") as f:
        f.write(text)
else:
    run.send_signal(getattr(signal, "SIG" + mode))
try:
    status = run.wait(GUARD)
except subprocess.TimeoutExpired:
    print("still waiting after the", mode)
    run.kill()
    status = run.wait()
print("status", status if status >= 0 else signal.Signals(-status).name)
sys.stdout.write(run.stderr.read().decode())
