#!/usr/bin/env python3
"""Refutations that cost material: positions whose natural move loses to a
sacrifice (a capture with check that uncovers an attack, a promotion that
decoys a defender), each searched to a fixed depth with the built-in values.
The search must see the refutation: the refuted move scores below the bound
given, or is not played, and no mate is announced that the tree cannot
prove. Most positions come from games the engine lost that way; every
refutation was confirmed with Debian's stockfish when the case was added.
A case may run several searches in one game, as an analysis goes from move
to move, and may use the shipped values.txt; its checks read the last
search."""
import os, shutil, sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from transcript import command_for  # noqa: E402
from engine_session import LineProcess, script_args  # noqa: E402

ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
SHIPPED_VALUES = os.path.join(ROOT, "values.txt")

# (name, FEN, go command, checks[, values]). The go command may instead be a
# list of (moves after the FEN, go command) searched in turn without a new
# game between them. values "shipped" runs the case with the repository's
# values.txt; "shipped fresh" does so in an engine started for the case
# alone, as a match runner starts one. Checks:
#   ("below", cp)   the last score is a centipawn score below cp
#   ("not", move)   the best move is not this move
#   ("no mate",)    no thinking line announces a mate for the side to move
#   ("mate no worse", move, n)
#                   no exact or upper-bound line with move first says it is
#                   mated in more than -n moves (a claim the tree cannot prove
#                   when the move is mated in -n at the slowest)
#   ("possible scores",)
#                   no line shows a mate that needs more plies than the
#                   FEN's fifty-move counter leaves (a mate n moves away
#                   needs 2n - 1 plies at the fewest), nor a centipawn score
#                   beyond 31000, the largest that is no mate or tablebase
#                   result
#   ("bounds kept",)
#                   a lower-bound line is never followed, in the same
#                   iteration and for the same move, by an exact line of the
#                   same score (a re-search above it that failed low again)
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
    # 88.Kg2 Rxf3 analysed after the search of the move before: 89.Kh1 is
    # mated in 3 (89...Rg3 90.Kh2 Kf2), 89.Kg1 in 4, and nothing the first
    # search left in the table may make 89.Kh1 look slower than mate in 5.
    ("rook ending analysed move after move", "8/8/8/5r1p/7P/4kPK1/8/8 w - - 5 88",
     [("", "go depth 13"), ("g3g2 f5f3", "go depth 11")],
     [("mate no worse", "g2h1", -5), ("bounds kept",), ("not", "g2h1")], "shipped"),
    # Mates proven where the counter was lower, read from the table where it
    # leaves no room for them, and windows that widen into the mate scores.
    ("bishop and knight mate, 24 plies before the fifty-move point", "K2k4/8/8/8/2b5/8/8/2n5 w - - 76 90",
     "go depth 22", [("possible scores",)], "shipped fresh"),
    ("bishop and knight mate, 23 plies before the fifty-move point", "K2k4/8/8/8/2b5/8/8/2n5 w - - 77 90",
     "go depth 22", [("possible scores",)], "shipped fresh"),
    ("rook mate far from the fifty-move point", "8/8/8/8/8/8/3K1R2/1k6 b - - 0 1",
     "go depth 13", [("possible scores",)], "shipped fresh"),
]


def check(out, checks, fen):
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
        elif c[0] == "mate no worse":
            for info in infos:
                j = info.index("score")
                first = info[info.index("pv") + 1] if "pv" in info else None
                if (first == c[1] and info[j + 1] == "mate" and int(info[j + 2]) < c[2]
                        and info[j + 3] != "lowerbound"):
                    failed.append("depth %s %s for %s" % (info[2], " ".join(info[j:j + 4]), c[1]))
                    break
        elif c[0] == "possible scores":
            room = 100 - int(fen.split()[4])
            for info in infos:
                j = info.index("score")
                v = int(info[j + 2])
                if (info[j + 1] == "mate" and 2 * abs(v) - 1 > room) or (info[j + 1] == "cp" and abs(v) > 31000):
                    failed.append("depth %s %s" % (info[2], " ".join(info[j:j + 4])))
                    break
        elif c[0] == "bounds kept":
            for before, info in zip(infos, infos[1:]):
                j, k = before.index("score"), info.index("score")
                if (before[j + 3] == "lowerbound" and info[k + 3] == "nodes" and before[2] == info[2]
                        and before[j + 1:j + 3] == info[k + 1:k + 3] and "pv" in before and "pv" in info
                        and before[before.index("pv") + 1] == info[info.index("pv") + 1]):
                    failed.append("depth %s %s lowerbound, then the same score as exact" %
                                  (info[2], " ".join(info[k + 1:k + 3])))
                    break
    return failed


def start_engine(exe, workdir, values):
    """An engine in workdir, with the repository's values.txt there when
    values is "shipped" and without any values.txt otherwise."""
    os.makedirs(workdir, exist_ok=True)
    target = os.path.join(workdir, "values.txt")
    if values == "shipped":
        shutil.copyfile(SHIPPED_VALUES, target)
    elif os.path.exists(target):
        os.remove(target)
    eng = LineProcess(command_for(exe), cwd=workdir)
    eng.send("uci")
    eng.until(lambda l: l.startswith("uciok"))
    eng.send("setoption name Hash value 16")
    eng.send("setoption name OwnBook value false")
    return eng


def main():
    args, exe = script_args()
    # A folder without values.txt: most cases hold with the built-in values.
    # Cases with the shipped values get an engine of their own.
    engines = {}
    failures = 0
    for name, fen, go, checks, *values in CASES:
        values = values[0] if values else "built-in"
        fresh = values.endswith(" fresh")
        values = values.split()[0]
        if fresh:
            eng = start_engine(exe, os.path.join(args.bindir, "testwork", "search_refutations_fresh"), values)
        else:
            if values not in engines:
                folder = "search_refutations" + ("" if values == "built-in" else "_" + values)
                engines[values] = start_engine(exe, os.path.join(args.bindir, "testwork", folder), values)
            eng = engines[values]
        eng.send("ucinewgame")
        for moves, command in ([("", go)] if isinstance(go, str) else go):
            eng.send("position fen " + fen + (" moves " + moves if moves else ""))
            eng.send(command)
            out = eng.until(lambda l: l.startswith("bestmove"))
        if fresh:
            eng.send("quit")
        failed = check(out, checks, fen)
        if failed:
            failures += 1
            print("FAIL %s (%s, %s): %s" % (name, fen, go, "; ".join(failed)))
        else:
            print("ok   %s" % name)
    for eng in engines.values():
        eng.send("quit")
    print("%d of %d cases failed" % (failures, len(CASES)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
