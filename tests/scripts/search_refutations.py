#!/usr/bin/env python3
"""Refutations that cost material: positions whose natural move loses to a
sacrifice (a capture with check that uncovers an attack, a promotion that
decoys a defender), each searched to a fixed depth with the built-in values.
The search must see the refutation: the refuted move scores below the bound
given, or is not played, and no mate is announced that the tree cannot
prove. Most positions come from games the engine lost that way; every
refutation was confirmed with Debian's stockfish when the case was added."""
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
    # 13...dxe5? 14.Qxd8+ Nxd8 15.Rxd8+ Qe8 16.Rxe8#: the queen takes the guarded rook and mates.
    ("queen sacrifice on the back rank", "r1br3k/1p4pp/p1np2q1/2p1Pp2/5P2/2NQB3/PPP3PP/3R1RK1 b - - 0 13",
     "go depth 8", [("not", "d6e5")]),
    # 11.Qd1? Rxc1+ 12.Kf1 Rxd1+ 13.Rxd1: the rook's capture uncovers the queen's check on e1.
    ("rook capture with discovered check", "4kb1r/pp1b1ppp/4p2n/qP1pN3/3P4/PQr5/4BPPP/R1B1K2R w KQk - 0 11",
     "go depth 8 searchmoves b3d1", [("below", -500)]),
    # 15.Re1? Bxh2+ 16.Kxh2 Qxe1: the bishop's capture with check uncovers the queen on the rook.
    ("rook put on the queen's file", "2r1r1k1/1p3p1p/p3qp2/4b3/8/P1NR4/1PQ2PPP/5RK1 w - - 2 15",
     "go depth 8 searchmoves f1e1", [("below", -100)]),
    # 20.Rcd1? Qxd1 21.Rxd1 Bxf1: the queen takes the guarded rook and the bishop takes the queen left en prise.
    ("counterattack on the queen", "4r1k1/pB1nbpp1/3B3p/P1p5/3p4/3b2P1/3q1P1P/2R1RQK1 w - - 0 20",
     "go depth 8 searchmoves c1d1", [("below", 0)]),
    # 24.Nxd5? Nxg3+ 25.Kg1 Nxe2+ 26.Rxe2: the pinned h-pawn cannot take the knight that forks king and queen.
    ("knight fork on a pinned pawn", "4r1k1/1b2ppbp/p7/3p4/PN1pn3/1P3BPq/2P1Q2P/4RR1K w - - 4 24",
     "go depth 8 searchmoves b4d5", [("below", -300)]),
    # 49...Rg2? 50.Bxd2: the rook cannot take back (50...Rxd2 51.g8=Q+) and the passed pawn is gone.
    ("bishop takes the guarded passed pawn", "4k3/R5P1/2b5/8/p6K/2B4P/3pr3/8 b - - 0 49",
     "go depth 8 searchmoves e2g2", [("below", 100)]),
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
