#!/usr/bin/env python3
"""The first check of every script that runs what the build makes: when a
program or file of the build is missing, the script stops at once with
exit 1, naming it and saying "build first: make", where it would otherwise
end in a traceback, a shell's "not found" or a match that never starts.

Python scripts call require(script, *paths) when they need every path, and
require_any(script, folder, names) when one program of a folder is enough
(a benchmark of whichever programs are built); shell scripts run

    python3 tools/built.py SCRIPT PATH...
    python3 tools/built.py SCRIPT --any FOLDER NAME...

which print the same line and exit 1 when a path (or every name) is
missing, and exit 0 otherwise. It lies in tools/, the folder the scripts
of tests/ and bench/ already import from, so that the scripts of tools/
can use it too."""
import os
import sys


def require(script, *paths, hint=""):
    """Returns when every path is a file; otherwise ends the program with
    exit 1 and "SCRIPT: PATH is missing (build first: make HINT)" on stderr,
    naming every missing path (absolute)."""
    missing = [os.path.abspath(p) for p in paths if not os.path.isfile(p)]
    if missing:
        verb = "is" if len(missing) == 1 else "are"
        sys.exit(f"{script}: {', '.join(missing)} {verb} missing (build first: make{hint})")


def require_any(script, folder, names, hint=""):
    """Returns when at least one of the names is a file in folder;
    otherwise ends the program with exit 1 and "SCRIPT: PATH, ... are
    missing; one of them is enough (build first: make HINT)" on stderr,
    naming every path (absolute)."""
    paths = [os.path.abspath(os.path.join(folder, name)) for name in names]
    if not any(os.path.isfile(p) for p in paths):
        sys.exit(f"{script}: {', '.join(paths)} {'is' if len(paths) == 1 else 'are'} missing"
                 f"{'; one of them is enough' if len(paths) > 1 else ''} (build first: make{hint})")


def main(argv):
    usage = ("usage: tools/built.py SCRIPT PATH...\n       tools/built.py SCRIPT --any FOLDER NAME...\n"
             + __doc__.split("\n\n")[0])
    if argv[1:2] in (["-h"], ["--help"]):
        print(usage)
        return 0
    if len(argv) < 3 or argv[1].startswith("-") or (argv[2] == "--any" and len(argv) < 5):
        print(usage, file=sys.stderr)
        return 2
    if argv[2] == "--any":
        require_any(argv[1], argv[3], argv[4:])
    else:
        require(argv[1], *argv[2:])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
