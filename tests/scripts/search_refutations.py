#!/usr/bin/env python3
"""Refutations that cost material: positions whose natural move loses to a
sacrifice (a capture with check that uncovers an attack, a promotion that
decoys a defender), each searched to a fixed depth with the built-in values.
The search must see the refutation: the refuted move scores below the bound
given, or is not played, and no mate is announced that the tree cannot
prove. Every refutation was confirmed with Debian's stockfish when the case
was added."""
import os, sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from transcript import command_for  # noqa: E402
from engine_session import LineProcess, script_args  # noqa: E402

# (name, FEN, go command, checks). Checks:
#   ("below", cp)   the last score is a centipawn score below cp
#   ("not", move)   the best move is not this move
#   ("no mate",)    no thinking line announces a mate for the side to move
CASES = [
    # 27.Qxa5? Bxf2+ 28.Kxf2 Rxa5: the bishop's capture with check uncovers the rook.
    ("queen grabs a5", "r2n1rk1/bp4pp/3Pb2q/p4p2/1Q6/P1N2N2/1PB2PPP/3RR1K1 w - - 0 27",
     "go depth 6 searchmoves b4a5", [("below", 0)]),
    ("queen grabs a5, free choice", "r2n1rk1/bp4pp/3Pb2q/p4p2/1Q6/P1N2N2/1PB2PPP/3RR1K1 w - - 0 27",
     "go depth 10", [("not", "b4a5")]),
    # 44.e6? b1=Q 45.Nxb1 a2 and the a-pawn queens: no mate for White.
    ("pawn race, decoy promotion", "6k1/2p5/5K1P/4P3/8/p2P4/1p1N4/8 w - - 2 44",
     "go depth 12", [("no mate",), ("below", 0)]),
    # One move earlier the same decoy refutes every mating attempt.
    ("pawn race one move earlier", "5k2/2p5/7P/4PK2/8/p2P4/1p1N4/8 w - - 0 43",
     "go depth 16", [("no mate",)]),
]


def check(out, checks):
    """The failed checks of one search, as text."""
    infos = [l.split() for l in out if l.startswith("info depth") and " score " in l]
    best = out[-1].split()[1] if out and out[-1].startswith("bestmove") else None
    failed = []
    if not infos:
        return ["no thinking line"]
    last = infos[-1]
    i = last.index("score")
    kind, value = last[i + 1], int(last[i + 2])
    for c in checks:
        if c[0] == "below" and not (kind == "cp" and value < c[1]):
            failed.append("last score %s %d, expected cp below %d" % (kind, value, c[1]))
        elif c[0] == "not" and best == c[1]:
            failed.append("best move %s" % best)
        elif c[0] == "no mate":
            for info in infos:
                j = info.index("score")
                if info[j + 1] == "mate" and int(info[j + 2]) > 0:
                    failed.append("announces %s" % " ".join(info[j:j + 3]))
                    break
    return failed


def main():
    args, exe = script_args()
    # A folder without values.txt: the cases hold with the built-in values.
    workdir = os.path.join(args.bindir, "testwork", "search_refutations")
    os.makedirs(workdir, exist_ok=True)
    eng = LineProcess(command_for(exe), cwd=workdir)
    eng.send("uci")
    eng.until(lambda l: l.startswith("uciok"))
    eng.send("setoption name Hash value 16")
    eng.send("setoption name OwnBook value false")
    failures = 0
    for name, fen, go, checks in CASES:
        eng.send("ucinewgame")
        eng.send("position fen " + fen)
        eng.send(go)
        out = eng.until(lambda l: l.startswith("bestmove"))
        failed = check(out, checks)
        if failed:
            failures += 1
            print("FAIL %s (%s, %s): %s" % (name, fen, go, "; ".join(failed)))
        else:
            print("ok   %s" % name)
    eng.send("quit")
    print("%d of %d cases failed" % (failures, len(CASES)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
