#!/usr/bin/env python3
"""The search is deterministic: the same "go depth N" or "go nodes N" in two
fresh processes prints the same lines apart from time and speed, and so does
the same search after "clean" in a process that searched before (also
after a search of another position), and every program of the build
directory searches the same number of nodes at the default table sizes."""
import os, re, sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from transcript import ALL, command_for  # noqa: E402
from engine_session import LineProcess, ProgramEnded, script_args  # noqa: E402

POSITIONS = [
    "startpos",
    "fen r1bqkb1r/pp1n1ppp/2p1pn2/3p4/2PP4/2N1PN2/PP3PPP/R1BQKB1R w KQkq - 1 6",
    "fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
]


def normalise(lines):
    out = []
    for l in lines:
        # Info strings are notices (the built-in values after "uciok"), not
        # part of a search.
        if (l.startswith("info") and not l.startswith("info string")) or l.startswith("bestmove"):
            l = re.sub(r"\b(time|nps) \d+", r"\1 _", l)
            out.append(l)
    return out


def run(argv, workdir, searches, timeout, options=(), extra=()):
    """One process; each search is (position, go), the next one sent only
    after the bestmove of the last (input that arrives during a search is
    read by the search itself). Returns the lines of each search."""
    eng = LineProcess(argv, cwd=workdir)
    parts = []
    try:
        eng.send("uci")
        eng.until(lambda l: l.startswith("uciok"))
        eng.send("setoption name OwnBook value false")
        for o in options:
            eng.send(o)
        for i, (pos, go) in enumerate(list(searches) + list(extra)):
            if i:
                eng.send("clean")
            eng.send("position " + pos)
            eng.send(go)
            parts.append(normalise(eng.until(lambda l: l.startswith("bestmove"))))
    except ProgramEnded:
        pass
    eng.close(timeout)
    return parts


def main():
    args, main_exe = script_args()
    workdir = os.path.join(args.bindir, "testwork", "search_determinism")
    os.makedirs(workdir, exist_ok=True)
    failures = 0
    argv = command_for(main_exe)
    # The same search twice in one process, with "clean" between them. At
    # depth 9 the second position's quiescence search files replies under
    # the threat moves its plies kept from the first search, unless "clean"
    # empties the search stack.
    same = [(pos, go) for pos in POSITIONS for go in ("go depth 8", "go nodes 20000")] + [(POSITIONS[1], "go depth 9")]
    for pos, go in same:
        a = run(argv, workdir, [(pos, go), (pos, go)], 120)
        b = run(argv, workdir, [(pos, go)], 120)
        if len(a) != 2 or len(b) != 1 or not a[0]:
            print("FAIL %s / %s: missing output" % (pos, go))
            failures += 1
            continue
        if a[0] != b[0]:
            print("FAIL %s / %s: two fresh processes differ:\n  %s\n  %s" % (pos, go, a[0][-2:], b[0][-2:]))
            failures += 1
        # After "clean" the search repeats itself line by line.
        if a[1] != a[0]:
            print("FAIL %s / %s: the search after clean differs:\n  %s\n  %s" % (pos, go, a[0][-2:], a[1][-2:]))
            failures += 1
    # "clean" after a search of another position: nothing of that search
    # (its lazy-evaluation margins, the pacing of the info lines) may reach
    # the next one.
    bench = os.path.join(HERE, "..", "..", "bench", "positions.epd")
    fens = ["fen " + " ".join(l.split()[:4]) for l in open(bench) if l.strip()][:12]
    for i, pos in enumerate(fens):
        other = fens[(i + 1) % len(fens)]
        a = run(argv, workdir, [(other, "go depth 8"), (pos, "go depth 8")], 120)
        b = run(argv, workdir, [(pos, "go depth 8")], 120)
        if len(a) != 2 or len(b) != 1 or a[1] != b[0]:
            print("FAIL %s after %s and clean differs from a fresh process:\n  %s\n  %s"
                  % (pos, other, a[1][-1:] if len(a) == 2 else a, b[0][-1:] if b else b))
            failures += 1
    # MultiPV 3: every depth ends with three lines for three different moves
    # in descending order of score.
    res = run(argv, workdir, [], 60, options=["setoption name MultiPV value 3"],
              extra=[("startpos", "go depth 8")])
    groups = {}
    for l in res[0] if res else []:
        m = re.match(r"info multipv (\d) depth (\d+) .*score (cp|mate) (-?\d+) .* pv (\S+)", l)
        if m:
            k, d = int(m.group(1)), int(m.group(2))
            score = int(m.group(4)) if m.group(3) == "cp" else (100000 if int(m.group(4)) > 0 else -100000)
            groups.setdefault(d, {})[k] = (score, m.group(5))
    if 8 not in groups:
        print("FAIL MultiPV: no depth-8 lines")
        failures += 1
    for d, g in sorted(groups.items()):
        if sorted(g) != [1, 2, 3] or len({g[k][1] for k in g}) != 3 or not (g[1][0] >= g[2][0] >= g[3][0]):
            print("FAIL MultiPV depth %d: %s" % (d, g))
            failures += 1
    # Node counts of every program of the build at the default sizes.
    counts = {}
    for prog in ALL:
        exe = os.path.join(args.bindir, prog)
        if not os.path.exists(exe):
            continue
        res = run(command_for(exe), workdir, [(POSITIONS[1], "go depth 7")], 600)
        nodes = [re.search(r"\bnodes (\d+)", l) for l in res[0]] if res else []
        nodes = [int(m.group(1)) for m in nodes if m]
        counts[prog] = nodes[-1] if nodes else None
    if len(set(counts.values())) != 1:
        print("FAIL node counts differ between programs: %s" % counts)
        failures += 1
    print("determinism: %d failures; node counts %s" % (failures, counts))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
