#!/usr/bin/env python3
"""Mate problems (tests/data/mates.epd: mates in two and three, each checked
with Debian's stockfish when the file was made) searched with "go depth 13":
the last thinking line must give "score mate N", and the best move, the
ponder move and every move of every principal variation must be legal, which
Debian's stockfish decides ("go perft 1" after the moves before it). Then
"go mate N depth 13": once the mate is found the later iterations find it
again in a few nodes, and no thinking line but the last may repeat the mate
score and moves of the line before it."""
import os, sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from transcript import command_for  # noqa: E402
from engine_session import LineProcess, Stockfish, find_stockfish, script_args  # noqa: E402


class Oracle(Stockfish):
    """Legal moves of a position after some moves, from stockfish's perft."""

    def __init__(self, exe):
        super().__init__(exe)
        self.cache = {}

    def legal(self, fen, moves):
        key = (fen, tuple(moves))
        if key not in self.cache:
            self.cache[key] = set(self.divide(fen, moves, 1))
        return self.cache[key]

    def check_line(self, fen, moves):
        """Index of the first illegal move of moves, or -1."""
        for i, m in enumerate(moves):
            if m not in self.legal(fen, moves[:i]):
                return i
        return -1


def repeated_mate_line(infos):
    """The first line (split into words) with a pv that repeats the mate
    score and moves of the pv line before it, the last line aside; None."""
    lines = [i for i in infos if "pv" in i]
    for before, line in zip(lines, lines[1:-1]):
        key = lambda l: l[l.index("score"):l.index("nodes")] + l[l.index("pv"):]
        if line[line.index("score") + 1] == "mate" and key(line) == key(before):
            return line
    return None


def main():
    args, exe = script_args()
    sf = find_stockfish()
    if not sf:
        print("stockfish is missing (make test-deps installs it)")
        return 1
    problems = []
    with open(os.path.join(HERE, "..", "data", "mates.epd")) as f:
        for line in f:
            if line.strip():
                fen, op = line.split(";")
                problems.append((fen.strip(), int(op.split()[1])))
    oracle = Oracle(sf)
    workdir = os.path.join(args.bindir, "testwork", "search_mates")
    os.makedirs(workdir, exist_ok=True)
    # One engine process for the whole suite; each problem starts a new game.
    eng = LineProcess(command_for(exe), cwd=workdir)
    eng.send("uci")
    eng.until(lambda l: l.startswith("uciok"))
    eng.send("setoption name OwnBook value false")
    failures = 0
    for fen, n in problems:
        eng.send("ucinewgame")
        eng.send("position fen " + fen)
        eng.send("go depth 13")
        out = eng.until(lambda l: l.startswith("bestmove"))
        infos = [l.split() for l in out if l.startswith("info depth") and " score " in l]
        best = out[-1].split()
        problems_here = []
        if not infos:
            problems_here.append("no thinking line")
        else:
            last = infos[-1]
            i = last.index("score")
            if last[i + 1:i + 3] != ["mate", str(n)]:
                problems_here.append("last score %s, expected mate %d" % (" ".join(last[i + 1:i + 3]), n))
            line = [best[1]] + ([best[3]] if len(best) >= 4 and best[2] == "ponder" else [])
            if oracle.check_line(fen, line) >= 0:
                problems_here.append("illegal bestmove/ponder %s" % " ".join(line))
            for info in infos:
                if "pv" in info:
                    pv = info[info.index("pv") + 1:]
                    bad = oracle.check_line(fen, pv)
                    if bad >= 0:
                        problems_here.append("illegal pv move %s in %s" % (pv[bad], " ".join(pv)))
                        break
        eng.send("position fen " + fen)
        eng.send("go mate %d depth 13" % n)
        out = eng.until(lambda l: l.startswith("bestmove"))
        infos = [l.split() for l in out if l.startswith("info depth") and " score " in l]
        repeated = repeated_mate_line(infos)
        if repeated:
            problems_here.append("go mate %d repeats a mate line: %s" % (n, " ".join(repeated)))
        if not infos or infos[-1][infos[-1].index("score") + 1] != "mate":
            problems_here.append("go mate %d ends without a mate score" % n)
        if problems_here:
            failures += 1
            print("FAIL %s: %s" % (fen, "; ".join(problems_here)))
    code, err = eng.close()
    if code != 0:
        failures += 1
        print("engine exit code %d" % code)
    if args.sanitize == "1" and err.strip():
        failures += 1
        print("sanitizer: " + err.strip()[:2000])
    oracle.close()
    print("%d of %d mate problems solved" % (len(problems) - failures, len(problems)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
