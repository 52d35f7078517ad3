#!/usr/bin/env python3
"""The console's "evl" over the evaluation corpus, through the programs
themselves: every program of the build directory prints the same dump; the
dump is the same with the pawn hash switched off ("setoption name PawnHash
value 0"), with the default table (cold and warm) and after "clean"; and the
sanitizer build reports nothing on standard error."""
import os, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from transcript import ALL, command_for  # noqa: E402
from engine_session import script_args  # noqa: E402
from evl_dumps import corpus_fens, dumps, evl_lines  # noqa: E402

def run(exe, lines, workdir):
    proc = subprocess.run(command_for(exe), input="\n".join(lines + ["q"]) + "\n", cwd=workdir,
                          capture_output=True, text=True, timeout=600)
    return proc.returncode, proc.stdout, proc.stderr


def main():
    a, _ = script_args()
    fens = corpus_fens()
    if a.sanitize == "1":
        fens = fens[::3]
    evl = evl_lines(fens)
    programs = [p for p in ALL if os.path.exists(os.path.join(a.bindir, p))]
    failures = []
    reference = None
    with tempfile.TemporaryDirectory() as work:
        for p in programs:
            exe = os.path.join(a.bindir, p)
            sessions = {
                "default": evl,
                "no pawn hash": ["setoption name PawnHash value 0"] + evl,
                "warm and cleaned": evl + evl + ["clean"] + evl,
            }
            step = 1
            if p == "velmordex_x86":  # slow under emulation: one session, every 4th position
                step = 4
                sessions = {"default": [x for i in range(0, len(evl), 12) for x in evl[i:i + 3]]}
            for name, lines in sessions.items():
                code, out, err = run(exe, lines, work)
                blocks = dumps(out.splitlines())
                expected = reference[::step] if reference is not None else None
                if code != 0 or err.strip():
                    failures.append(f"{p} {name}: exit {code}, stderr {err.strip()[:500]}")
                    continue
                n = len(fens[::step])
                if len(blocks) % n or not blocks:
                    failures.append(f"{p} {name}: {len(blocks)} dumps for {n} positions")
                    continue
                for i in range(0, len(blocks), n):
                    part = blocks[i:i + n]
                    if reference is None:
                        reference = expected = part
                    elif part != expected:
                        j = next(k for k in range(n) if part[k] != expected[k])
                        failures.append(f"{p} {name}: differs at {fens[::step][j]}:\n{part[j]}\nexpected\n{expected[j]}")
                        break
    for f in failures:
        print("FAIL", f)
    print(f"{len(fens)} positions, {len(programs)} programs, {len(failures)} failures")
    return 1 if failures else 0


sys.exit(main())
