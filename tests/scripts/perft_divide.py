#!/usr/bin/env python3
"""Perft against Debian's stockfish on positions that the reference files do
not hold: random games (fixed seed) from the standard positions, played
through stockfish's own legal-move lists. When a count differs, the test
walks down the tree to the move where it goes wrong: at each node it compares
the legal-move sets (the engine's "moves" against stockfish's "go perft 1"),
then the per-move counts ("position fen F moves ..." + "perft d-1" against
stockfish's divide), and follows the first move whose counts differ. The
report is the line of moves from the position to that node and the moves
missing or extra there."""
import collections, os, random, sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from transcript import command_for  # noqa: E402
from engine_session import LineProcess, Stockfish, find_stockfish, position_command, script_args  # noqa: E402

STARTS = [
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
]


class Engine(LineProcess):
    def perft(self, fen, moves, depth):
        self.send(position_command(fen, moves))
        self.send("perft %d" % depth)
        line = self.until(lambda l: l.startswith("total moves = "))[-1]
        return int(line.split()[3])

    def legal(self, fen, moves):
        """The legal moves as from- and to-square texts with their number
        (the console's "moves" list, "Pe7b8 (123); ...", names a promotion
        without its piece, so the four promotions of a pawn count as four)."""
        self.send(position_command(fen, moves))
        self.send("moves")
        self.send("isready")
        out = self.until(lambda l: l.startswith("readyok"))
        found = collections.Counter()
        for line in out:
            for entry in line.split(";"):
                words = entry.split()
                if len(words) == 2 and words[1].startswith("(") and len(words[0]) == 5:
                    found[words[0][1:]] += 1
        return found


def find_fault(eng, sf, fen, depth):
    """The line of moves to the first node whose moves or counts differ, with a
    description of the difference there."""
    line = []
    while True:
        ours = eng.legal(fen, line)
        theirs = collections.Counter(m[:4] for m in sf.divide(fen, line, 1))
        if ours != theirs:
            return line, "missing %s, extra %s" % (sorted((theirs - ours).elements()),
                                                   sorted((ours - theirs).elements()))
        if depth == 1:
            return line, "same moves, different count"
        counts = sf.divide(fen, line, depth)
        for m in sorted(counts):
            got = eng.perft(fen, line + [m], depth - 1)
            if got != counts[m]:
                line.append(m)
                depth -= 1
                break
        else:
            return line, "every move agrees at this node"


def random_positions(sf, count, seed):
    """FEN texts reached by random games of up to 40 plies from the starts."""
    rng = random.Random(seed)
    out = []
    while len(out) < count:
        start = STARTS[len(out) % len(STARTS)]
        moves = []
        for _ in range(rng.randint(0, 40)):
            legal = sorted(sf.divide(start, moves, 1))
            if not legal:
                break
            moves.append(rng.choice(legal))
        if sf.divide(start, moves, 1):
            out.append(sf.fen(start, moves))
    return out


def main():
    def extra(ap):
        ap.add_argument("--positions", type=int, default=60)
        ap.add_argument("--depth", type=int, default=3)
        ap.add_argument("--seed", type=int, default=20261214)

    a, exe = script_args(extra)
    sfexe = find_stockfish()
    if not sfexe:
        print("stockfish is missing (make test-deps installs it)")
        return 1
    sf = Stockfish(sfexe)
    workdir = os.path.join(a.bindir, "testwork", "perft_divide")
    os.makedirs(workdir, exist_ok=True)
    eng = Engine(command_for(exe), cwd=workdir)

    failures = 0
    for fen in random_positions(sf, a.positions, a.seed):
        want = sum(sf.divide(fen, [], a.depth).values())
        got = eng.perft(fen, [], a.depth)
        if got == want:
            continue
        failures += 1
        line, what = find_fault(eng, sf, fen, a.depth)
        print("FAIL %s depth %d: %d, stockfish %d" % (fen, a.depth, got, want))
        print("     after %s: %s" % (" ".join(line) or "(no move)", what))
    sf.close()
    code, err = eng.close()
    if code != 0:
        print("engine exit code %d" % code)
        failures += 1
    if a.sanitize == "1" and err.strip():
        print("sanitizer report:\n" + err[:2000])
        failures += 1
    print("%s: %d positions at depth %d against stockfish" % ("FAIL" if failures else "ok", a.positions, a.depth))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
