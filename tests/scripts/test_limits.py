#!/usr/bin/env python3
"""Every test runs with a time limit: one added without vmx_add_test, in
any folder of the project, or whose limit is later set to 0 or taken away,
stops the configuration. Each case configures a small project of its own
that includes tools/test_limits.cmake as the project does, and adds tests
in one way; the configuration must stop with the guard's message exactly
where a test would run without a limit. The project needs no compiler, so
each case takes a fraction of a second."""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from engine_session import script_args  # noqa: E402

MODULE = os.path.join(ROOT, "tools", "test_limits.cmake")
TOP = ("cmake_minimum_required(VERSION 3.20)\nproject(limits NONE)\ninclude(%s)\nenable_testing()\n"
       "add_subdirectory(tests)\n")
LIMITED = "vmx_add_test(t.limited SCRIPT COMMAND true)\n"
STOPS = "without a time limit"
TAKEN = "time limit was taken away"

# (case, what the top folder adds after its tests/, {folder: its
#  CMakeLists.txt}, a part of the message that stops the configuration, or
#  None when it must go through)
CASES = [
    ("every test through vmx_add_test", LIMITED,
     {"tests": LIMITED + "add_subdirectory(deeper)\n", "tests/deeper": LIMITED}, None),
    ("a bare add_test in tests/", "", {"tests": LIMITED + "add_test(NAME t.bare COMMAND true)\n"}, STOPS),
    ("a bare add_test outside tests/", "add_test(NAME top.bare COMMAND true)\n", {"tests": LIMITED}, STOPS),
    ("a bare add_test in a folder below tests/ without vmx_add_test", "",
     {"tests": LIMITED + "add_subdirectory(deeper)\n", "tests/deeper": "add_test(NAME d.bare COMMAND true)\n"},
     STOPS),
    ("a limit set to 0 later", "", {"tests": LIMITED + "set_tests_properties(t.limited PROPERTIES TIMEOUT 0)\n"},
     TAKEN),
    ("a limit set to 0 later, outside tests/",
     LIMITED.replace("t.limited", "top.limited") + "set_property(TEST top.limited PROPERTY TIMEOUT 0)\n",
     {"tests": LIMITED}, TAKEN),
]


def configure(cmake, top, folders):
    """(exit code, output) of configuring the made-up project."""
    work = tempfile.mkdtemp(prefix="vmx_limits_")
    try:
        source = os.path.join(work, "src")
        for folder, text in dict(folders, **{".": TOP % MODULE + top}).items():
            os.makedirs(os.path.join(source, folder), exist_ok=True)
            with open(os.path.join(source, folder, "CMakeLists.txt"), "w") as f:
                f.write(text)
        p = subprocess.run([cmake, "-S", source, "-B", os.path.join(work, "build")], capture_output=True,
                           text=True, timeout=120)
        return p.returncode, p.stdout + p.stderr
    finally:
        shutil.rmtree(work, ignore_errors=True)


def cmake_of(bindir):
    """The cmake that configured the build, else the one on the path."""
    try:
        with open(os.path.join(bindir, "CMakeCache.txt")) as f:
            for line in f:
                if line.startswith("CMAKE_COMMAND:"):
                    return line.split("=", 1)[1].strip()
    except OSError:
        pass
    return "cmake"


def main():
    args, _ = script_args()
    cmake = cmake_of(args.bindir)
    failures = 0
    for case, top, folders, expected in CASES:
        code, out = configure(cmake, top, folders)
        if expected is None:
            ok = code == 0
        else:
            ok = code != 0 and expected in " ".join(out.split())
        if not ok:
            failures += 1
            print("FAIL %s: exit code %d, expected %s\n%s" % (case, code, "success" if expected is None else
                                                             "a stop with %r" % expected, out))
    print("test limits: %d of %d cases failed" % (failures, len(CASES)) if failures else
          "test limits: ok (%d cases)" % len(CASES))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
