#!/usr/bin/env python3
"""Assembles every example of the user's manual and checks its result.

Usage: check_examples.py VOREL MANUAL WORKDIR

The manual marks its examples with the info string of their fenced blocks:

  asm      a source file; its first line is a comment naming the file
           ("; name.asm"), under which the block is written to WORKDIR.
  bytes    lines "ADDR: hh hh ..." (four hexadecimal digits, then bytes):
           the last source file whose name ends in ".asm" must assemble
           and place exactly these bytes at these addresses.
  console  a terminal session in WORKDIR: each "$ " line is a shell
           command (vorel is the program under test), the lines up to the
           next command are what the terminal shows. A command that ends
           with a status other than 0 must be followed by "$ echo $?".
  text, sh fragments that are not run.

Every fenced block needs one of these info strings, and every ".asm" file
must be checked: by the next bytes block, or by a console command that names
it. The
blocks run in the order of the manual, all in WORKDIR, so an example can
use files that an earlier one wrote. Output shows WORKDIR as DISPLAY_DIR.
Every link to a section of the manual must name a heading that exists.
"""
import os
import pty
import re
import subprocess
import sys

DISPLAY_DIR = "/home/user/demo"
KINDS = {"asm", "bytes", "console", "text", "sh"}


def fenced_blocks(lines):
    """Yields (line number, info string, body lines) of each fenced block."""
    i = 0
    while i < len(lines):
        m = re.match(r"^(```+)(.*)$", lines[i])
        if not m:
            i += 1
            continue
        fence, info, start = m.group(1), m.group(2).strip(), i + 1
        i += 1
        body = []
        while i < len(lines) and lines[i].rstrip() != fence:
            body.append(lines[i])
            i += 1
        if i == len(lines):
            raise SystemExit(f"manual line {start}: fenced block is not closed")
        i += 1
        yield start, info, body


def heading_anchor(heading):
    """The anchor that a Markdown renderer gives a heading."""
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def run_in_terminal(command, workdir, env):
    """Runs a shell command with a terminal as its output, as a user sees it."""
    master, slave = pty.openpty()
    proc = subprocess.Popen(["sh", "-c", command], cwd=workdir, env=env,
                            stdin=subprocess.DEVNULL, stdout=slave, stderr=slave)
    os.close(slave)
    output = b""
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:  # the terminal is closed once the command has ended
            break
        if not chunk:
            break
        output += chunk
    os.close(master)
    status = proc.wait()
    text = output.decode("utf-8", "replace").replace("\r\n", "\n")
    return text, status


class Checker:
    def __init__(self, vorel, workdir):
        self.workdir = os.path.realpath(workdir)
        bindir = os.path.join(self.workdir, ".bin")
        os.makedirs(bindir, exist_ok=True)
        link = os.path.join(bindir, "vorel")
        if not os.path.lexists(link):
            os.symlink(os.path.realpath(vorel), link)
        self.env = dict(os.environ, PATH=bindir + os.pathsep + os.environ.get("PATH", ""),
                        LANG="C", LC_ALL="C")
        self.failures = 0
        self.source = None      # the last .asm file written
        self.unchecked = {}     # .asm files no check has used yet, with their lines
        self.examples = 0

    def fail(self, line, message):
        print(f"manual line {line}: {message}")
        self.failures += 1

    def shown(self, text):
        return text.replace(self.workdir, DISPLAY_DIR)

    def write_source(self, line, body):
        m = re.match(r"^; (\S+)$", body[0]) if body else None
        if not m:
            self.fail(line, "an asm block must begin with a comment naming its file")
            return
        name = m.group(1)
        with open(os.path.join(self.workdir, name), "w") as f:
            f.write("\n".join(body) + "\n")
        if name.endswith(".asm"):
            self.source = name
            self.unchecked[name] = line

    def check_bytes(self, line, body):
        if self.source is None:
            self.fail(line, "bytes block without a source file before it")
            return
        self.unchecked.pop(self.source, None)
        self.examples += 1
        ranges = []
        for n, text in enumerate(body):
            m = re.match(r"^([0-9a-f]{4}): ((?:[0-9a-f]{2} ?)+)$", text)
            if not m:
                self.fail(line + n, f"malformed bytes line: {text!r}")
                return
            ranges.append((int(m.group(1), 16), bytes.fromhex(m.group(2))))
        # A wrapper saves the expected ranges after the whole example.
        wrapper = [f'include "{self.source}"']
        for n, (start, data) in enumerate(ranges):
            wrapper.append(f'save "_bytes{n}.bin", {start}, {start + len(data)}')
        with open(os.path.join(self.workdir, "_bytes.asm"), "w") as f:
            f.write("\n".join(wrapper) + "\n")
        run = subprocess.run(["vorel", "_bytes.asm"], cwd=self.workdir, env=self.env,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if run.returncode != 0:
            self.fail(line, f"{self.source} does not assemble:\n"
                      + self.shown(run.stderr.decode("utf-8", "replace")))
            return
        for n, (start, data) in enumerate(ranges):
            with open(os.path.join(self.workdir, f"_bytes{n}.bin"), "rb") as f:
                got = f.read()
            if got != data:
                self.fail(line + n, f"{self.source} at {start:04x}: expected {data.hex(' ')}, "
                          f"assembled {got.hex(' ')}")

    def check_console(self, line, body):
        commands = []
        for n, text in enumerate(body):
            if text.startswith("$ "):
                commands.append((line + n, text[2:], []))
            elif commands:
                commands[-1][2].append(text)
            else:
                self.fail(line + n, "console block must begin with a command")
                return
        for _, command, _ in commands:
            for name in re.findall(r"\S+\.asm", command):
                self.unchecked.pop(name, None)
        status = 0
        for n, (at, command, expected) in enumerate(commands):
            self.examples += 1
            # The subshell hands the previous command's status to "echo $?".
            output, status_now = run_in_terminal(f"(exit {status}); {command}",
                                                 self.workdir, self.env)
            got = self.shown(output).split("\n")
            if got and got[-1] == "":
                got.pop()
            if got != expected:
                self.fail(at, f"output of {command!r} differs:\n"
                          + "".join(f"  expected: {e}\n" for e in expected)
                          + "".join(f"  actual:   {g}\n" for g in got))
            if status_now != 0 and command != "echo $?":
                following = commands[n + 1][1] if n + 1 < len(commands) else None
                if following != "echo $?":
                    self.fail(at, f"{command!r} ends with status {status_now}; "
                              "show it with 'echo $?'")
            status = status_now

    def check_links(self, lines):
        anchors, prose, fenced = set(), [], False
        for n, text in enumerate(lines, 1):
            if text.startswith("```"):
                fenced = not fenced
            elif not fenced:
                m = re.match(r"^#+ (.*)$", text)
                if m:
                    anchors.add(heading_anchor(m.group(1)))
                prose.append((n, text))
        for n, text in prose:
            for target in re.findall(r"\]\(#([^)]*)\)", text):
                if target not in anchors:
                    self.fail(n, f"link to a missing section: #{target}")

    def run(self, manual):
        with open(manual) as f:
            lines = f.read().split("\n")
        self.check_links(lines)
        for line, info, body in fenced_blocks(lines):
            kind = info.split()[0] if info else ""
            if kind not in KINDS:
                self.fail(line, f"fenced block needs one of the info strings {sorted(KINDS)}")
            elif kind == "asm":
                self.write_source(line, body)
            elif kind == "bytes":
                self.check_bytes(line, body)
            elif kind == "console":
                self.check_console(line, body)
        for name, line in self.unchecked.items():
            self.fail(line, f"{name} is not checked by any example")
        if self.examples == 0:
            self.fail(1, "no example found")
        return 1 if self.failures else 0


def main():
    vorel, manual, workdir = sys.argv[1:]
    os.makedirs(workdir, exist_ok=True)
    sys.exit(Checker(vorel, workdir).run(manual))


if __name__ == "__main__":
    main()
