#!/usr/bin/env python3
"""How an engine program is started, decided here for every test, benchmark
and script: a 32-bit program runs under qemu-i386 (Debian's qemu-user) when
the kernel cannot execute 32-bit programs itself, every other program runs
directly.

Python callers use command_for(exe); shell scripts run
    python3 tests/tools/run_program.py PROGRAM [ARGS...]
which replaces itself with the program (or with qemu-i386 and the program),
so standard input, output and the exit code are the program's own.
"""
import os, shutil, subprocess, sys

QEMU = "qemu-i386"


class RunnerMissing(Exception):
    """The program needs a runner that is not installed; str() says which
    package provides it."""


def command_for(exe):
    """The argument list that runs exe: ["qemu-i386", exe] for a 32-bit ELF
    program on a kernel without 32-bit support, [exe] otherwise. Raises
    RunnerMissing when such a program needs qemu-i386 and it is not
    installed, OSError when exe cannot be read."""
    with open(exe, "rb") as f:
        head = f.read(5)
    if head[:4] == b"\x7fELF" and head[4:5] == b"\x01" and not native_32bit_ok():
        if shutil.which(QEMU) is None:
            raise RunnerMissing("%s is a 32-bit program and this kernel does not run those; it needs %s, "
                                "which is not installed: install the package qemu-user "
                                "(sudo apt-get install qemu-user)" % (exe, QEMU))
        return [QEMU, exe]
    return [exe]


_native32 = None


def native_32bit_ok():
    """True when the kernel runs 32-bit programs (tested once per process)."""
    global _native32
    if _native32 is None:
        _native32 = _can_exec_32()
    return _native32


def _can_exec_32():
    # A 32-bit ELF that exits at once: /usr/lib32 ships none, so try the
    # dynamic loader itself, which prints its usage and exits.
    loader = "/lib/ld-linux.so.2"
    if not os.path.exists(loader):
        return False
    try:
        subprocess.run([loader, "--help"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return True
    except OSError:
        return False


def main(argv):
    if len(argv) < 2:
        sys.stderr.write("usage: run_program.py PROGRAM [ARGS...]\n")
        return 2
    try:
        cmd = command_for(argv[1]) + argv[2:]
    except RunnerMissing as e:
        sys.stderr.write("run_program.py: %s\n" % e)
        return 127
    except OSError as e:
        sys.stderr.write("run_program.py: cannot read %s: %s\n" % (argv[1], e.strerror))
        return 127
    try:
        os.execvp(cmd[0], cmd)
    except OSError as e:
        sys.stderr.write("run_program.py: cannot run %s: %s\n" % (cmd[0], e.strerror))
        return 126


if __name__ == "__main__":
    sys.exit(main(sys.argv))
