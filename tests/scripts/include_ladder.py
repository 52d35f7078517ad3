#!/usr/bin/env python3
"""The source folders form a ladder: os/ (the operating system: files and
locks, file views and memory hints, console input, clocks, messages, paths,
the process, threads; no chess) at the bottom, board/ on it, eval/ and
tablebases/ on board/ (each knowing only board/ and os/), search/ above
them, shell/ on top. A file includes only its own folder and
the folders below it (search/ calls the shell through routines its
interface header declares, and includes nothing of shell/). Outside os/ a
file includes only the project's own headers ("folder/name.h") and, in
angle brackets, the standard headers of C++20 and of the C library (the
<cstdio> and <stdio.h> forms), which are the same everywhere; every other
header (<unistd.h>, <omp.h>, <libgen.h> ...) is the operating system's or a
runtime's, and belongs to os/. Reads the includes of every source file and
fails on each include that climbs the ladder, on a header outside os/ that
is neither standard nor the project's, on a header included twice by one
file, and on includes out of the one order: a source file's own header
first, then the project headers, then the system headers, each group
sorted. It first runs its rule on a table of small made-up trees, so that
a rule which lets a fault through fails here too.

Takes (and ignores) the --bindir and --sanitize arguments every script test
gets: it reads the sources, not the build."""
import os
import re
import shutil
import sys
import tempfile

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

# The standard library headers of C++20.
CXX_HEADERS = {
    "algorithm", "any", "array", "atomic", "barrier", "bit", "bitset", "charconv", "chrono", "codecvt", "compare",
    "complex", "concepts", "condition_variable", "coroutine", "deque", "exception", "execution", "filesystem",
    "format", "forward_list", "fstream", "functional", "future", "initializer_list", "iomanip", "ios", "iosfwd",
    "iostream", "istream", "iterator", "latch", "limits", "list", "locale", "map", "memory", "memory_resource",
    "mutex", "new", "numbers", "numeric", "optional", "ostream", "queue", "random", "ranges", "ratio", "regex",
    "scoped_allocator", "semaphore", "set", "shared_mutex", "source_location", "span", "sstream", "stack",
    "stdexcept", "stop_token", "streambuf", "string", "string_view", "strstream", "syncstream", "system_error",
    "thread", "tuple", "type_traits", "typeindex", "typeinfo", "unordered_map", "unordered_set", "utility",
    "valarray", "variant", "vector", "version",
}

# The C library as C++20 offers it: each header as <cname> and as <name.h>,
# and the few that C++ keeps in the .h form alone.
C_HEADERS = ("assert", "ctype", "errno", "fenv", "float", "inttypes", "limits", "locale", "math", "setjmp",
             "signal", "stdarg", "stddef", "stdint", "stdio", "stdlib", "string", "time", "uchar", "wchar", "wctype")
C_ONLY_H = ("complex.h", "iso646.h", "stdalign.h", "stdbool.h", "tgmath.h")

# Standard headers that are still the operating system's business: a signal
# handler is the process's, and os/process.cpp owns it.
OS_STANDARD = {"csignal", "signal.h"}

STANDARD_HEADERS = (CXX_HEADERS | {"c" + name for name in C_HEADERS} | {name + ".h" for name in C_HEADERS}
                    | set(C_ONLY_H)) - OS_STANDARD


INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def includes(path):
    """(line number, header, quoted) of every #include in the file."""
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1), line.split("include", 1)[1].lstrip().startswith('"')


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


def check(root=ROOT):
    """The fault texts of the source tree under root; empty when it keeps the ladder."""
    faults = []
    used_exceptions = set()
    for folder, allowed in ALLOWED.items():
        directory = os.path.join(root, folder)
        if not os.path.isdir(directory):
            continue
        for name in sorted(os.listdir(directory)):
            if not name.endswith((".h", ".cpp")):
                continue
            rel = folder + "/" + name
            seen = set()
            fault = order_fault(rel, os.path.join(directory, name))
            if fault:
                faults.append(fault)
            for number, header, quoted in includes(os.path.join(directory, name)):
                if header in seen:
                    faults.append("%s:%d: includes %s twice" % (rel, number, header))
                seen.add(header)
                target = header.split("/", 1)[0] if "/" in header else None
                if quoted:
                    # A quoted name that is no file of the ladder falls back
                    # to the system's headers.
                    if target not in ALLOWED or not os.path.isfile(os.path.join(root, header)):
                        faults.append('%s:%d: "%s" is no header of the project' % (rel, number, header))
                        continue
                elif folder != "os" and header not in STANDARD_HEADERS:
                    faults.append("%s:%d: %s/ includes <%s>, which is not a standard header; only os/ may"
                                  % (rel, number, folder, header))
                if target not in ALLOWED or target == folder or target in allowed:
                    continue
                if (rel, header) in KNOWN_EXCEPTIONS:
                    used_exceptions.add((rel, header))
                    continue
                faults.append("%s:%d: %s/ includes %s, a folder above it" % (rel, number, folder, header))
    if root == ROOT:
        for rel, header in sorted(KNOWN_EXCEPTIONS - used_exceptions):
            faults.append("%s: listed exception for %s no longer needed: remove it from the list" % (rel, header))
    return faults


# The rule on small made-up trees: (case, {file: text}, a part of the one
# fault expected, or None for none).
CASES = [
    ("a POSIX header in board/", {"board/a.cpp": "#include <libgen.h>\n"}, "includes <libgen.h>"),
    ("a POSIX header in search/", {"search/a.h": "#include <semaphore.h>\n"}, "includes <semaphore.h>"),
    ("the OpenMP runtime in shell/", {"shell/a.cpp": "#include <omp.h>\n"}, "includes <omp.h>"),
    ("signals outside os/", {"eval/a.cpp": "#include <csignal>\n"}, "includes <csignal>"),
    ("a system header in quotes", {"board/a.cpp": '#include "unistd.h"\n'}, '"unistd.h" is no header'),
    ("a folder above", {"board/a.cpp": '#include "search/b.h"\n', "search/b.h": ""}, "a folder above it"),
    ("standard headers in board/", {"board/a.cpp": "#include <cstdint>\n#include <semaphore>\n#include <stdio.h>\n"},
     None),
    ("a POSIX header in os/", {"os/a.cpp": "#include <fcntl.h>\n#include <omp.h>\n#include <unistd.h>\n"}, None),
]


def check_cases():
    """The fault texts of the cases the rule judges wrongly."""
    faults = []
    for case, files, expected in CASES:
        root = tempfile.mkdtemp(prefix="vmx_ladder_")
        try:
            for rel, text in files.items():
                os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
                with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
                    f.write(text)
            found = check(root)
        finally:
            shutil.rmtree(root, ignore_errors=True)
        if expected is None and found:
            faults.append("case %s: faults where none belong: %s" % (case, "; ".join(found)))
        elif expected is not None and (len(found) != 1 or expected not in found[0]):
            faults.append("case %s: expected one fault with %r, got: %s" % (case, expected, "; ".join(found) or "none"))
    return faults


def main():
    faults = check_cases() + check()
    for fault in faults:
        print(fault)
    if faults:
        print("include ladder: %d fault(s)" % len(faults))
        return 1
    print("include ladder: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
