#!/usr/bin/env python3
""""reload" leaves nothing of the old parameters behind: a program that has
evaluated positions with the built-in values and then reloads a different
"values.txt" prints the same "evl" dumps as a program that started with that
file. Pawn-structure results are what would survive: they live in the pawn
hash and in the board's copy of the last pawn entry."""
import os, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from transcript import ALL, command_for  # noqa: E402
from engine_session import LineProcess, script_args  # noqa: E402
from evl_dumps import corpus_fens, dumps, evl_lines  # noqa: E402
from random_values import NUMBERS  # noqa: E402

def session(exe, workdir, fens, values):
    """Dumps of `fens`; when `values` is given, the dumps after writing it as
    values.txt and sending "reload" instead."""
    eng = LineProcess(command_for(exe), cwd=workdir)

    def read(lines):
        for line in lines + ["isready"]:
            eng.send(line)
        found = dumps(eng.until(lambda l: l == "readyok"))
        if len(found) != len(fens):
            raise RuntimeError(f"{len(found)} dumps for {len(fens)} positions")
        return found

    try:
        first = read(evl_lines(fens))
        if values is not None:
            with open(os.path.join(workdir, "values.txt"), "w") as f:
                f.write(values)
            first = read(["reload"] + evl_lines(fens))
    finally:
        code, err = eng.close(120)
    return first, code, err


def main():
    a, _ = script_args()
    fens = corpus_fens()[::10]
    # Every number 0 but a few pawn-structure and king-shelter words, so that
    # every pawn entry the built-in values produced is wrong for this file.
    numbers = [0] * NUMBERS
    for line, value in ((141418 + 44, 40), (141162 + 20, 25), (3834 + 7, 11), (4790, 30)):
        numbers[line - 1] = value
    values = "".join(f"{n}\n" for n in numbers)
    exe = next(os.path.join(a.bindir, p) for p in ALL if os.path.exists(os.path.join(a.bindir, p)))
    failures = []
    with tempfile.TemporaryDirectory() as reloaded, tempfile.TemporaryDirectory() as fresh:
        got, code, err = session(exe, reloaded, fens, values)
        with open(os.path.join(fresh, "values.txt"), "w") as f:
            f.write(values)
        want, code2, err2 = session(exe, fresh, fens, None)
    for c, e in ((code, err), (code2, err2)):
        if c != 0 or e.strip():
            failures.append(f"exit {c}, stderr {e.strip()[:300]}")
    diff = [i for i in range(len(fens)) if got[i] != want[i]]
    if diff:
        i = diff[0]
        failures.append(f"{len(diff)} of {len(fens)} dumps differ after reload; first {fens[i]}:\n"
                        f"{got[i]}\nfresh program:\n{want[i]}")
    for f in failures:
        print("FAIL", f)
    print(f"{len(fens)} positions, {len(failures)} failures")
    return 1 if failures else 0


sys.exit(main())
