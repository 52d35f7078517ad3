#!/usr/bin/env python3
"""The source folders form a ladder: os/ (the operating system: files and
locks, file views and memory hints, console input, clocks, messages, paths,
the process, threads; no chess) at the bottom, board/ on it, eval/ and
tablebases/ on board/ (each knowing only board/ and os/), search/ above
them, shell/ on top. A file includes only its own folder and
the folders below it (search/ calls the shell through routines its
interface header declares, and includes nothing of shell/). Only os/
includes the headers of the operating system and of the OpenMP runtime;
every other folder calls os/ for those services. Reads the includes of
every source file and fails on each include that climbs the ladder, on a
system header outside os/, on a header included twice by one file, and on
includes out of the one order: a source file's own header first, then the
project headers, then the system headers, each group sorted.

Takes (and ignores) the --bindir and --sanitize arguments every script test
gets: it reads the sources, not the build."""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# The folders each folder may include besides its own.
ALLOWED = {
    "os": set(),
    "board": {"os"},
    "eval": {"os", "board"},
    "tablebases": {"os", "board"},
    "search": {"os", "board", "eval", "tablebases"},
    "shell": {"os", "board", "eval", "tablebases", "search"},
}

# Includes that still climb the ladder, as (file, included header), each
# with what it is waiting for. A listed include that is gone is a fault too,
# so the list only shrinks. Empty: the folders are a ladder.
KNOWN_EXCEPTIONS = set()

# Headers that talk to the operating system (or to the OpenMP runtime), and
# so belong to os/ alone; an entry ending in '/' stands for every header
# under that folder. The C and C++ standard headers (<cstdio>, <cerrno>,
# <mutex> ...) are not in it: they are the same everywhere.
SYSTEM_HEADERS = (
    "unistd.h", "fcntl.h", "poll.h", "signal.h", "csignal", "omp.h", "pthread.h", "sched.h", "dirent.h",
    "dlfcn.h", "pwd.h", "grp.h", "termios.h", "spawn.h", "sys/", "linux/", "asm/", "windows.h", "io.h",
)


def system_header(header):
    """1 when the header is one of the operating system's."""
    return any(header.startswith(name) if name.endswith("/") else header == name for name in SYSTEM_HEADERS)


INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def includes(path):
    """(line number, header) of every #include in the file."""
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1)


def order_fault(rel, path):
    """A fault text when the leading includes of the file are out of order."""
    own = rel[:-4] + ".h" if rel.endswith(".cpp") else None
    found = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            stripped = line.strip()
            m = INCLUDE.match(line)
            if m:
                found.append((line.split("include", 1)[1].lstrip().startswith('"'), m.group(1)))
            elif stripped and not stripped.startswith(("//", "#pragma", "#define")):
                break
    names = [name for _, name in found]
    lead = [own] if own in names and names[0] == own else []
    project = [name for quoted, name in found if quoted and name not in lead]
    system = [name for quoted, name in found if not quoted]
    if names != lead + sorted(project) + sorted(system):
        return "%s: includes out of order (own header, project headers, system headers, each sorted)" % rel
    return None


def check():
    faults = []
    used_exceptions = set()
    for folder, allowed in ALLOWED.items():
        directory = os.path.join(ROOT, folder)
        for name in sorted(os.listdir(directory)):
            if not name.endswith((".h", ".cpp")):
                continue
            rel = folder + "/" + name
            seen = set()
            fault = order_fault(rel, os.path.join(directory, name))
            if fault:
                faults.append(fault)
            for number, header in includes(os.path.join(directory, name)):
                if header in seen:
                    faults.append("%s:%d: includes %s twice" % (rel, number, header))
                seen.add(header)
                if folder != "os" and system_header(header):
                    faults.append("%s:%d: %s/ includes the system header %s; only os/ may" % (rel, number, folder, header))
                target = header.split("/", 1)[0] if "/" in header else None
                if target not in ALLOWED or target == folder or target in allowed:
                    continue
                if (rel, header) in KNOWN_EXCEPTIONS:
                    used_exceptions.add((rel, header))
                    continue
                faults.append("%s:%d: %s/ includes %s, a folder above it" % (rel, number, folder, header))
    for rel, header in sorted(KNOWN_EXCEPTIONS - used_exceptions):
        faults.append("%s: listed exception for %s no longer needed: remove it from the list" % (rel, header))
    return faults


def main():
    faults = check()
    for fault in faults:
        print(fault)
    if faults:
        print("include ladder: %d fault(s)" % len(faults))
        return 1
    print("include ladder: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
