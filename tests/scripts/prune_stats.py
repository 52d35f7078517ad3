#!/usr/bin/env python3
"""The prune-statistics chain: the counting build writes consistent counts
when it quits and the engine's own program writes none; tools/tuning/prune_stats.py
puts each cell's pair where the parameter file's layout has it, changes no
other number, and refuses an incomplete parameter file."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from engine_session import LineProcess, script_args  # noqa: E402
from random_values import NUMBERS  # noqa: E402

TOOL = os.path.join(ROOT, "tools", "tuning", "prune_stats.py")
# A middlegame with Black to move, so that both colours' moves are counted
# from the first ply on.
FEN = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R b KQ - 0 8"


def search_and_quit(exe, folder):
    eng = LineProcess([exe], cwd=folder)
    eng.send("uci")
    eng.send(f"position fen {FEN}")
    eng.send("go nodes 200000")
    eng.until(lambda l: l.startswith("bestmove"))
    return eng.close(60)


def counting_build(exe, counter, failures):
    with tempfile.TemporaryDirectory() as folder:
        code, err = search_and_quit(exe, folder)
        if code != 0 or err.strip():
            failures.append(f"engine: exit {code}, stderr {err.strip()[:200]}")
        if [f for f in os.listdir(folder) if f.startswith("prune_counts")]:
            failures.append("the engine's program wrote prune counts")
    with tempfile.TemporaryDirectory() as folder:
        code, err = search_and_quit(counter, folder)
        if code != 0 or err.strip():
            failures.append(f"counting build: exit {code}, stderr {err.strip()[:200]}")
        files = [f for f in os.listdir(folder) if f.startswith("prune_counts_")]
        if len(files) != 1:
            return failures.append(f"counting build wrote {files}")
        lines = open(os.path.join(folder, files[0])).read().splitlines()
    cells = [list(map(int, l.split())) for l in lines[1:]]
    bad = [c for c in cells if len(c) != 8 or c[0] not in (0, 1) or c[1] not in (1, 2, 3, 5, 6, 7)
           or not (0 <= c[2] < 64 and 0 <= c[3] < 64) or not (c[4] >= c[5] >= c[6] >= c[7]) or c[4] == 0]
    if bad or len(cells) < 50:
        failures.append(f"{len(cells)} cells, inconsistent: {bad[:3]}")
    # Squares seen from the mover: pawns of both colours push up the board.
    pawn = [c for c in cells if c[1] == 3]
    if not pawn or any(c[3] <= c[2] for c in pawn):
        failures.append(f"pawn cells not seen from the mover: {pawn[:3]}")


def writer(failures):
    with tempfile.TemporaryDirectory() as d:
        os.makedirs(os.path.join(d, "counts"))
        # (ending, piece, from, to, total, failhigh, best, cutoff) and the
        # file's lines of its (hits, total) pair.
        cases = [((0, 1, 0, 0, 11, 5, 4, 3), 39578),
                 ((0, 1, 0, 1, 12, 6, 5, 4), 39580),
                 ((0, 2, 0, 0, 13, 7, 6, 5), 39578 + 8192),
                 ((0, 5, 0, 0, 14, 8, 7, 6), 39578 + 3 * 8192),
                 ((1, 7, 63, 63, 10 ** 12, 9, 8, 7), 137880)]
        with open(os.path.join(d, "counts", "a.txt"), "w") as f:
            f.write("prune counts: ending piece from to total failhigh best cutoff\n")
            f.writelines(" ".join(map(str, c)) + "\n" for c, _ in cases)
        numbers = [(i * 7919) % 1000 - 500 for i in range(NUMBERS)]
        src, out = os.path.join(d, "in.txt"), os.path.join(d, "out.txt")
        with open(src, "w") as f:
            f.write("".join(f"{n}\n" for n in numbers))
        for hit, column in (("cutoff", 7), ("best", 6), ("failhigh", 5)):
            p = subprocess.run([sys.executable, TOOL, "write", "--dir", d, "--values", src, "--out", out,
                                "--hit", hit], capture_output=True, text=True)
            if p.returncode != 0:
                failures.append(f"write --hit {hit}: {p.stderr.strip()}")
                continue
            got = [int(x) for x in open(out).read().split()]
            want = list(numbers)
            want[39577:137881] = [0] * 98304
            for c, line in cases:
                want[line - 1], want[line] = c[column], c[4]
            if got != want:
                wrong = [i + 1 for i in range(min(len(got), len(want))) if got[i] != want[i]][:5]
                failures.append(f"write --hit {hit}: {len(got)} numbers, lines {wrong} differ")
        with open(src, "w") as f:
            f.write("".join(f"{n}\n" for n in numbers[:-1]))
        p = subprocess.run([sys.executable, TOOL, "write", "--dir", d, "--values", src, "--out", out],
                           capture_output=True, text=True)
        if p.returncode == 0 or "171641" not in p.stderr:
            failures.append(f"an incomplete file: exit {p.returncode}, {p.stderr.strip()}")


def main():
    a, exe = script_args()
    if a.sanitize == "1":
        print("skipped: the sanitizer build has no counting build")
        return
    failures = []
    counting_build(exe, os.path.join(os.path.abspath(a.bindir), "velmordex_prune_stats"), failures)
    writer(failures)
    for f in failures:
        print("FAIL", f)
    if failures:
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
