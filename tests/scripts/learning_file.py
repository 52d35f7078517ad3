#!/usr/bin/env python3
"""The learning file at start-up: created empty when learning is on, left
alone when it is off, and refused (unchanged) when it is not a learning file."""
import os, subprocess, sys, tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from transcript import command_for  # noqa: E402
from engine_session import script_args  # noqa: E402

EMPTY = b"Velmordex learning file" + bytes(4 * 65536)


def run(exe, workdir, ini, learn=None):
    for name in ("Learn.vx1", "Velmordex.ini"):
        path = os.path.join(workdir, name)
        if os.path.exists(path):
            os.remove(path)
    with open(os.path.join(workdir, "Velmordex.ini"), "w") as f:
        f.write(ini)
    if learn is not None:
        with open(os.path.join(workdir, "Learn.vx1"), "wb") as f:
            f.write(learn)
    proc = subprocess.run(command_for(exe), cwd=workdir, input=b"quit\n", stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=60)
    path = os.path.join(workdir, "Learn.vx1")
    data = open(path, "rb").read() if os.path.exists(path) else None
    return proc.returncode, proc.stdout.decode("utf-8", "replace"), data


def main():
    _, exe = script_args()
    damaged = b"velmordex learning file" + bytes(4 * 65536)
    cases = [
        # name, settings file, learning file before, file after, message expected
        ("learning on creates the file", "Learning = on\n", None, EMPTY, False),
        ("learning data on creates the file", "UseLearningData = on\n", None, EMPTY, False),
        ("learning off leaves no file", "Learning = off\n", None, None, False),
        ("records are kept", "Learning = on\n", EMPTY + bytes(24), EMPTY + bytes(24), False),
        ("wrong signature", "Learning = on\n", damaged, damaged, True),
        ("cut in the bucket heads", "Learning = on\n", EMPTY[:5000], EMPTY[:5000], True),
    ]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for name, ini, before, after, message in cases:
            code, out, data = run(exe, work, ini, before)
            if code != 0:
                failures.append(f"{name}: exit code {code}")
            if data != after:
                failures.append(f"{name}: learning file is {None if data is None else len(data)} bytes")
            if ('Invalid learning file "Learn.vx1"' in out) != message:
                failures.append(f"{name}: message {'missing' if message else 'printed'}")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
