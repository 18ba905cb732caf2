# lit configuration of vorel's end-to-end tests.
import os
import lit.formats

config.name = "vorel"
config.test_format = lit.formats.ShTest(execute_external=False)
config.suffixes = [".asm"]
config.excludes = ["Inputs", "Output"]
config.test_source_root = os.path.dirname(__file__)

vorel = lit_config.params.get("vorel")
if not vorel:
    lit_config.fatal("run lit with --param vorel=<path of the built vorel>")
# Test outputs go beside the built vorel, never into the source tree.
config.test_exec_root = os.path.join(os.path.dirname(os.path.abspath(vorel)), "lit-out")
# The sanitizer build reserves terabytes of address space at start-up, so a
# test that limits it (ulimit -v) cannot run there.
if lit_config.params.get("sanitized") == "1":
    config.available_features.add("sanitized")
llvm_bin = "/usr/lib/llvm-14/bin"
config.substitutions.append(("%vorel", vorel))
# %errcases SOURCE N...: each CASE=N run must fail with the C<N>: lines.
config.substitutions.append(
    ("%errcases", "python3 %s %s" % (os.path.join(config.test_source_root, "errcases.py"), vorel)))
# FileCheck and not come from LLVM's tools.
config.environment["PATH"] = llvm_bin + os.pathsep + os.environ.get("PATH", "")
# Output must not depend on the caller's locale.
config.environment["LANG"] = "C"
config.environment["LC_ALL"] = "C"
# strace runs and injects faults (ptrace allowed, tampering supported).
try:
    import subprocess
    if subprocess.run(["strace", "-qq", "-o", "/dev/null", "-e",
                       "inject=getpid:error=ENOSYS:when=1", "true"],
                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
        config.available_features.add("strace")
except OSError:
    pass
# The tests run as the superuser, who may run a command as another user.
if os.geteuid() == 0:
    config.available_features.add("root")
