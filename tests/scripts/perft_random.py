#!/usr/bin/env python3
"""Perft of a few hundred positions of the random perft set (and the
tricky set's standard-chess positions) against their reference counts,
through the engine's own "position fen" and "perft" commands, in every
program the build directory holds; the main program also runs every position
of the random set at depth 2. The sanitizer build runs the same positions and
must report nothing on standard error."""
import os, subprocess, sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from transcript import ALL, command_for  # noqa: E402
from engine_session import script_args  # noqa: E402

# The perft reference files the repository carries.
DATA = os.path.normpath(os.path.join(HERE, "..", "data", "perft"))


def read_set(path):
    """[(id, fen, {depth: count})] in file order."""
    out, cur = [], None
    for line in open(path, encoding="utf-8"):
        line = line.strip()
        if line.startswith("id "):
            cur = [line[3:], None, {}]
            out.append(cur)
        elif line.startswith("epd ") and cur:
            cur[1] = line[4:]
        elif line.startswith("perft ") and cur:
            d, n = line.split()[1:3]
            cur[2][int(d)] = int(n)
    return [tuple(x) for x in out if x[1]]


def run(exe, cases):
    """Feeds every case to one engine process, started in a scratch folder;
    returns the counts it printed and its stderr."""
    text = "".join(f"position fen {fen} 0 1\nperft {d}\n" for _, fen, d, _ in cases) + "q\n"
    workdir = os.path.join(os.path.dirname(exe), "testwork", "perft_random")
    os.makedirs(workdir, exist_ok=True)
    p = subprocess.run(command_for(exe), input=text.encode(), capture_output=True, timeout=600,
                       cwd=workdir)
    counts = [int(l.split()[3]) for l in p.stdout.decode("latin-1").splitlines()
              if l.startswith("total moves = ")]
    return p.returncode, counts, p.stderr.decode("latin-1")


def main():
    a, _ = script_args()

    # Every 23rd random position at depth 3 (about 300), plus the tricky
    # positions that are standard chess (the xfen ones need Chess960 castling).
    whole_set = read_set(os.path.join(DATA, "random.perft"))
    cases = [(i, f, 3, c[3]) for i, f, c in whole_set[::23] if 3 in c]
    for i, f, c in read_set(os.path.join(DATA, "tricky.perft")):
        if i.startswith("xfen") or i.startswith("asymmetrical"):
            continue
        d = max(k for k in c if k <= 4)
        cases.append((i, f, d, c[d]))
    whole = [(i, f, 2, c[2]) for i, f, c in whole_set if 2 in c]

    programs = [p for p in ALL if os.path.exists(os.path.join(a.bindir, p))]
    if not programs:
        raise SystemExit("no program in " + a.bindir)
    failures = 0
    for prog in programs:
        # The full set in the main program; a share in the others, which
        # differ only in the bit count, the word size and the start-up loops.
        mine = cases + whole if prog == "velmordex_x64_popcnt" else cases[::5]
        code, counts, err = run(os.path.join(a.bindir, prog), mine)
        problems = []
        if code != 0:
            problems.append(f"exit code {code}")
        if a.sanitize == "1" and err.strip():
            problems.append("sanitizer report:\n" + err[:2000])
        if len(counts) != len(mine):
            problems.append(f"{len(counts)} results for {len(mine)} positions")
        for (ident, fen, d, want), got in zip(mine, counts):
            if got != want:
                problems.append(f"{ident} {fen} depth {d}: {got}, expected {want}")
        print(("ok   " if not problems else "FAIL ") + f"{prog}: {len(mine)} positions")
        for p in problems[:20]:
            print("     " + p)
        failures += bool(problems)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
