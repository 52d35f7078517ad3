#!/usr/bin/env python3
"""tests/tools/run_program.py when the program cannot be started: a 32-bit
program on a kernel without 32-bit support and no qemu-i386 installed, or a
program that is not there. Each case must end with a message that says what
is missing (for qemu-i386: the package qemu-user) and a non-zero exit code,
never with a Python traceback. The kernel's answer is set to "no 32-bit
support" and PATH holds no qemu-i386, so the cases run on any machine; the
32-bit program is a stand-in with an ELF header.

Takes (and ignores) the --bindir and --sanitize arguments every script test
gets."""
import os, shutil, subprocess, sys, tempfile

TOOLS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))

# run_program.main on a kernel that runs no 32-bit program.
DRIVER = ("import sys; sys.path.insert(0, %r); import run_program; run_program._native32 = False; "
          "sys.exit(run_program.main(sys.argv))" % TOOLS)


def main():
    work = tempfile.mkdtemp(prefix="vmx_runner_")
    failures = 0
    try:
        program32 = os.path.join(work, "velmordex_x86")
        with open(program32, "wb") as f:
            f.write(b"\x7fELF\x01\x01\x01" + bytes(57))
        os.chmod(program32, 0o755)
        empty_path = os.path.join(work, "bin")
        os.mkdir(empty_path)
        # (name, program, words the message must hold)
        cases = [
            ("32-bit program without qemu-i386", program32, ["qemu-i386", "qemu-user"]),
            ("program that is not there", os.path.join(work, "no_such_program"), ["no_such_program"]),
        ]
        for name, program, words in cases:
            p = subprocess.run([sys.executable, "-c", DRIVER, program], capture_output=True, text=True,
                               env={"PATH": empty_path}, timeout=60)
            problems = []
            if p.returncode == 0:
                problems.append("exit code 0")
            if "Traceback" in p.stderr:
                problems.append("a traceback")
            problems += ["no word %r in the message" % w for w in words if w not in p.stderr]
            if problems:
                failures += 1
                print("FAIL %s: %s\n%s" % (name, "; ".join(problems), p.stderr))
            else:
                print("ok   %s: exit code %d, %s" % (name, p.returncode, p.stderr.strip()))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
