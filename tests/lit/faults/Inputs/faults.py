"""Injects one fault at a time into every system call of a vorel run that
touches its files, and checks that each output ends as its old bytes or its
new bytes whatever the fault.

usage: faults.py <vorel> <source> <workdir> <rename|fd|nobody|writeonly> [pair]

The run assembles the source with -D VER=2 over the outputs of a run with
-D VER=1: a saved block with its .inf file, an export file, a listing and a
sourcemap. How the outputs are reached:
  rename  by name in a folder the run may write: a temporary file renamed
          over each;
  fd      the block, the export, the listing and the sourcemap through
          descriptor names (/dev/fd/N), so rewritten in place; the .inf,
          named after the resolved block, through a temporary file;
  nobody  by name, run as the user nobody in a folder it may not write and
          over files it may: all rewritten in place (needs root);
  writeonly  by name, run as the user nobody in a folder of its own over
          files it may write but not read: renamed over, each old file kept
          under a second name until its group is placed (needs root).
A first run under strace lists the calls that make, read, write, size,
place and remove files; every one whose trace names a file of the run's
folder is then the place of one fault in a run of its own, for each of:
error=EIO, signal=SIGTERM, signal=SIGINT, error=ENOSPC (for the calls that
may need room) and error=EFBIG (for those that write or size a file).
After each run:
  - every output holds its old bytes or its new bytes;
  - the block and its .inf file come from the same run;
  - no temporary file (.vorel-*) is left;
  - the status tells the truth: 0 only when every output is new; 1 with an
    error report; or the end by SIGTERM when that was sent.
Prints the number of calls and runs, each broken rule as "violation: ...",
and for each fault whether it ended some run otherwise than with status 0
(so that a fault strace did not inject cannot pass unseen).

With "pair", only the steps that place the .inf file after the block is in
place fail, each in a run of its own (see PAIR_FAULTS), and each run's end
is printed: its status, the state of the block and of its .inf file, and
its report.
"""
import concurrent.futures
import os
import pwd
import re
import shutil
import signal
import subprocess
import sys

vorel, source, workdir, kind, *mode = sys.argv[1:]
os.chdir(workdir)
# lit starts its tests with SIGINT ignored, and vorel keeps a signal it was
# started to ignore ignored: the runs here are to act on it.
signal.signal(signal.SIGINT, signal.SIG_DFL)
NAMES = {"bin": "code.bin", "inf": "code.bin.inf", "exp": "e.txt", "lst": "x.lst",
         "map": "y.map"}
# The outputs reached through descriptor names in the fd kind.
THROUGH_FDS = ["bin", "exp", "lst", "map"]
# The calls that make, read, write, size, place and remove files, and those
# among them that write or size one.
CALLS = ["openat", "pread64", "write", "pwrite64", "fallocate", "ftruncate", "fchmod", "fcntl",
         "rename", "link", "unlink", "close"]
WRITING = {"write", "pwrite64", "fallocate", "ftruncate"}
# Those that may need room on the file system (for the others ENOSPC takes
# the same way as EIO).
TAKING_ROOM = WRITING | {"openat", "rename"}
FAULT_ORDER = ["error=EIO", "error=ENOSPC", "signal=SIGTERM", "signal=SIGINT", "error=EFBIG"]
# The steps of placing the .inf file, by the way it takes.
PAIR_FAULTS = {
    "rename": [("rename", "error=EIO")],
    "fd": [("rename", "error=EIO")],
    "nobody": [("fallocate", "error=ENOSPC"), ("pwrite64", "error=ENOSPC"),
               ("ftruncate", "error=EIO"), ("close", "error=EIO")],
    "writeonly": [("rename", "error=EIO")],
}
nobody = pwd.getpwnam("nobody") if kind in ("nobody", "writeonly") else None


def prepare(folder, contents):
    """A folder holding the source and the given outputs, as the kind
    needs them."""
    os.mkdir(folder)
    shutil.copyfile(source, os.path.join(folder, "source.asm"))
    for key, text in contents.items():
        with open(os.path.join(folder, NAMES[key]), "wb") as f:
            f.write(text)
    if nobody:
        # The folder is root's and closed to others' writes (nobody), or
        # nobody's own (writeonly); the files are nobody's, and in the
        # writeonly kind closed to its reads.
        os.chmod(folder, 0o755)
        if kind == "writeonly":
            os.chown(folder, nobody.pw_uid, nobody.pw_gid)
        os.chmod(os.path.join(folder, "source.asm"), 0o644)
        for key in contents:
            os.chown(os.path.join(folder, NAMES[key]), nobody.pw_uid, nobody.pw_gid)
            if kind == "writeonly":
                os.chmod(os.path.join(folder, NAMES[key]), 0o200)


def run(folder, ver, strace_options=None, as_kind=True):
    """Runs vorel in `folder`, under strace when options are given. In the
    fd kind the outputs are opened for it, and named by their descriptors;
    in the nobody kind it runs as nobody (unless not `as_kind`)."""
    names = dict(NAMES)
    fds = []
    if kind == "fd" and as_kind:
        for key in THROUGH_FDS:
            fds.append(os.open(os.path.join(folder, NAMES[key]), os.O_RDWR | os.O_CREAT, 0o644))
            names[key] = "/dev/fd/%d" % fds[-1]
    command = [vorel, "-D", "VER=%d" % ver, "-D", 'BIN="%s"' % names["bin"], "-D",
               'EXP="%s"' % names["exp"], "-l", names["lst"], "-s", names["map"], "source.asm"]
    env = None
    if strace_options is not None:
        user = ["-u", "nobody"] if nobody and as_kind else []
        command = ["strace", "-qq", *user, *strace_options, "--", *command]
        # The leak checker of a sanitized build cannot work under a tracer.
        env = dict(os.environ)
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    elif nobody and as_kind:
        command = ["runuser", "-u", "nobody", "--", *command]
    try:
        return subprocess.run(command, cwd=folder, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, pass_fds=fds, env=env, timeout=60)
    finally:
        for fd in fds:
            os.close(fd)


def outputs(folder, same_folder=False):
    """The outputs in `folder`; with `same_folder`, the folder's path in them
    (the export and the sourcemap name the source) made "@", so that the
    outputs of runs in different folders compare."""
    found = {}
    for key, name in NAMES.items():
        path = os.path.join(folder, name)
        found[key] = open(path, "rb").read() if os.path.exists(path) else None
        if same_folder and found[key] is not None:
            found[key] = found[key].replace(os.path.abspath(folder).encode(), b"@")
    return found


# The old and the new outputs, from runs without faults, by name.
prepare("versions", {})
for ver in (1, 2):
    made = run("versions", ver, as_kind=False)
    if made.returncode != 0:
        sys.exit("run of version %d failed: %s" % (ver, made.stderr.decode()))
    if ver == 1:
        old = outputs("versions")
new = outputs("versions", same_folder=True)
if any(old[k] == new[k] for k in NAMES):
    sys.exit("the versions do not differ in every output")

# The calls of the run that touch its folder, each as (name, n): the n-th
# call of that name.
prepare("count", old)
traced = run("count", 2, ["-f", "-y", "-o", os.path.abspath("trace.txt"), "-e",
                          "trace=" + ",".join(CALLS)])
if traced.returncode != 0:
    sys.exit("the traced run failed: %s" % traced.stderr.decode())
folder = os.path.abspath("count")
counts = {}
calls = []  # (name, n, the traced line)
for line in open("trace.txt"):
    m = re.match(r"(?:\d+\s+)?(\w+)\(", line)
    if not m:
        continue
    name = m.group(1)
    counts[name] = counts.get(name, 0) + 1
    if folder + "/" in line:
        calls.append((name, counts[name], line[m.start(1):]))
shutil.rmtree("count")

if mode == ["pair"]:
    # The block is in place at its rename or its cut; the .inf's steps
    # follow.
    placed = next(i for i, (name, _, line) in enumerate(calls)
                  if re.match(r"(rename\(.*/code\.bin\"\)|ftruncate\(\d+<.*/code\.bin>)", line))
    cases = []
    for call, fault in PAIR_FAULTS[kind]:
        n = next(n for name, n, line in calls[placed + 1:]
                 if name == call and "/code.bin.inf" in line)
        cases.append((call, n, fault))
else:
    cases = []
    for name, n, _ in calls:
        faults = ["error=EIO", "signal=SIGTERM", "signal=SIGINT"]
        faults += ["error=ENOSPC"] if name in TAKING_ROOM else []
        faults += ["error=EFBIG"] if name in WRITING else []
        cases += [(name, n, fault) for fault in faults]
    cases.sort(key=lambda case: FAULT_ORDER.index(case[2]))


def check(index, case):
    name, n, fault = case
    folder = "case-%d" % index
    prepare(folder, old)
    # strace tampers only with the calls it traces.
    done = run(folder, 2, ["-o", "/dev/null", "-e", "trace=" + name, "-e",
                           "inject=%s:%s:when=%d" % (name, fault, n)])
    got = outputs(folder)
    got_new = outputs(folder, same_folder=True)
    left = [f for f in os.listdir(folder) if f.startswith(".vorel-")]
    shutil.rmtree(folder)
    err = done.stderr.decode(errors="replace")
    where = "%s #%d %s:" % (name, n, fault)
    problems = []
    is_new = {key: got_new[key] == new[key] for key in NAMES}
    for key in NAMES:
        if got[key] != old[key] and not is_new[key]:
            problems.append("%s %s is neither old nor new" % (where, NAMES[key]))
    if is_new["bin"] != is_new["inf"]:
        problems.append("%s the block and its .inf file come from different runs" % where)
    if left:
        problems.append("%s temporary files left: %s" % (where, " ".join(left)))
    all_new = all(is_new.values())
    status = done.returncode
    if status == 0 and not all_new:
        problems.append("%s status 0 with an old output" % where)
    elif status == 1 and "*** error" not in err:
        problems.append("%s status 1 without an error report" % where)
    elif status not in (0, 1) and not (fault == "signal=SIGTERM" and status == -signal.SIGTERM):
        problems.append("%s status %d: %s" % (where, status, err.strip()))
    states = ", ".join("%s %s" % (NAMES[key], "new" if is_new[key] else
                                  "old" if got[key] == old[key] else "other")
                       for key in ("bin", "inf"))
    ending = "%s %s: status %d, %s\n%s" % (name, fault, status, states, err)
    return fault, status, problems, ending


with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
    results = list(pool.map(check, range(len(cases)), cases))
print("%s: %d calls, %d runs" % (kind, len(calls), len(cases)))
for _, _, problems, ending in results:
    if mode == ["pair"]:
        sys.stdout.write(ending)
    for problem in problems:
        print("violation:", problem)
if mode != ["pair"]:
    for fault in dict.fromkeys(f for _, _, f in cases):
        ended = any(status != 0 for f, status, _, _ in results if f == fault)
        print("%s ends some runs: %s" % (fault, "yes" if ended else "no"))
