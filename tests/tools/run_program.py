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
putting it in the working folder. bare=False starts the program where it lies.
"""
import os, subprocess, sys


def command_for(exe, bare=True):
    """The argument list that runs exe: ["qemu-i386", exe] for a 32-bit ELF
    program on a kernel without 32-bit support, [exe] otherwise; exe is
    replaced by its link in the bare folder unless bare is False."""
    with open(exe, "rb") as f:
        head = f.read(5)
    if bare:
        exe = bare_program(exe)
    if head[:4] == b"\x7fELF" and head[4] == 1 and not native_32bit_ok():
        return ["qemu-i386", exe]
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
        import shutil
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
    cmd = command_for(argv[1]) + argv[2:]
    os.execvp(cmd[0], cmd)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
