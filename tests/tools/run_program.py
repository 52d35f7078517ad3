#!/usr/bin/env python3
"""How an engine program is started, decided here for every test, benchmark
and script: a 32-bit program runs under qemu-i386 (Debian's qemu-user) when
the kernel cannot execute 32-bit programs itself, every other program runs
directly.

Python callers use command_for(exe); shell scripts run
    python3 tests/tools/run_program.py PROGRAM [ARGS...]
which replaces itself with the program (or with qemu-i386 and the program),
so standard input, output and the exit code are the program's own.

The engine looks for values.txt beside itself when its working folder has
none, and the build folder holds the shipped file. The tests pin results of
the built-in values, so by default a program is started through a hard link
in BINDIR/bare/, a folder without values.txt; a test gives values.txt by
putting it in the working folder. bare=False starts the program where it lies,
as the command line form does.
"""
import os, shutil, subprocess, sys

QEMU = "qemu-i386"


class RunnerMissing(Exception):
    """The program needs a runner that is not installed; str() says which
    package provides it."""


def command_for(exe, bare=True):
    """The argument list that runs exe: ["qemu-i386", exe] for a 32-bit ELF
    program on a kernel without 32-bit support, [exe] otherwise; exe is
    replaced by its link in the bare folder unless bare is False. Raises
    RunnerMissing when such a program needs qemu-i386 and it is not
    installed, OSError when exe cannot be read."""
    with open(exe, "rb") as f:
        head = f.read(5)
    if bare:
        exe = bare_program(exe)
    if head[:4] == b"\x7fELF" and head[4:5] == b"\x01" and not native_32bit_ok():
        if shutil.which(QEMU) is None:
            raise RunnerMissing("%s is a 32-bit program and this kernel does not run those; it needs %s, "
                                "which is not installed: install the package qemu-user "
                                "(sudo apt-get install qemu-user)" % (exe, QEMU))
        return [QEMU, exe]
    return [exe]


def bare_program(exe):
    """The path of a hard link to exe in the folder bare/ beside it (made or
    renewed when exe was rebuilt), or a copy where a link cannot be made."""
    exe = os.path.abspath(exe)
    folder = os.path.join(os.path.dirname(exe), "bare")
    link = os.path.join(folder, os.path.basename(exe))
    st = os.stat(exe)
    try:
        lst = os.stat(link)
        if (lst.st_ino, lst.st_dev) == (st.st_ino, st.st_dev) or \
                (lst.st_size == st.st_size and lst.st_mtime >= st.st_mtime):
            return link
    except FileNotFoundError:
        pass
    os.makedirs(folder, exist_ok=True)
    # Tests run in parallel: each makes its own link under a private name and
    # renames it into place, which replaces an older one in one step.
    tmp = "%s.%d.tmp" % (link, os.getpid())
    try:
        os.link(exe, tmp)
    except OSError:
        shutil.copy2(exe, tmp)
    os.replace(tmp, link)
    return link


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
        # Started by hand, the program plays where it lies, with the
        # values.txt it finds there.
        cmd = command_for(argv[1], bare=False) + argv[2:]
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
