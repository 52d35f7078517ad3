#!/usr/bin/env python3
"""Printed principal variations end with the game they show. Every line a
search prints is replayed by Debian's stockfish, whose FEN after each move
gives the position and the halfmove clock; the end-of-game rules are checked
here, as python-chess has them: a position repeats when the same men, side
to move, castling rights and en-passant square stood there before within the
plies its halfmove clock counts, in the game or in the line; at a clock of
100 the fifty-move rule ends the game.

After the root move a line may not go on from a repeated position or from a
clock of 100, and no move after the root move may repeat a position. So
that a line cut short everywhere cannot pass, the repeating case also needs
a line that goes on after the root move, and the fifty-move case one that
reaches the move that brings the clock to 100.

  pv_game_end.py --bindir BUILD"""
import os, sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from engine_session import LineProcess, Stockfish, find_stockfish, report, script_args  # noqa: E402
from transcript import command_for  # noqa: E402

PAWN_ENDING = "6k1/5p2/6p1/8/8/6P1/5P2/6K1 w - - 0 1"
ROOK_ENDING = "8/8/4k3/8/8/3K4/3R4/8 w - - %d 1"

# (name, lines sent before the search, the position line, depth, what one
# line at least must show: that it goes on after the root move, that it
# reaches the move that brings the clock to 100, or nothing)
CASES = [
    # Blocked pawns: the table's line walks the kings to and fro.
    ("repetition", [], "position fen " + PAWN_ENDING, 14, "goes on"),
    # The kings went to and fro in the game, and the table holds a search of
    # its first position: the line may not lead back to the game's positions.
    ("repetition of the game", ["position fen " + PAWN_ENDING, "go depth 14"],
     "position fen %s moves g1f1 g8g7 f1e1 g7h6 e1f1 h6g7" % PAWN_ENDING, 14, None),
    # Two plies before the fifty-move point, in a table that a search of the
    # same men with the clock at 0 has filled.
    ("fifty moves", ["position fen " + ROOK_ENDING % 0, "go depth 12"], "position fen " + ROOK_ENDING % 98, 12,
     "clock 100"),
]


def fen_and_moves(position):
    words = position.split()
    if "moves" in words:
        at = words.index("moves")
        return " ".join(words[2:at]), words[at + 1:]
    return " ".join(words[2:]), []


class Replay:
    """The FENs of a start position after each prefix of a move list."""

    def __init__(self, sf):
        self.sf, self.cache = sf, {}

    def fens(self, fen, moves):
        out = []
        for k in range(len(moves) + 1):
            key = (fen, tuple(moves[:k]))
            if key not in self.cache:
                self.cache[key] = self.sf.fen(fen, moves[:k])
            out.append(self.cache[key])
        return out


def line_faults(replay, fen, game, pv):
    """What is wrong with one printed line after the game's moves."""
    fens = replay.fens(fen, game + pv)
    keys = [" ".join(f.split()[:4]) for f in fens]
    clocks = [int(f.split()[4]) for f in fens]

    def repeats(j):
        return keys[j] in keys[max(0, j - clocks[j]):j]

    root = len(game)
    for i in range(1, len(pv)):
        j = root + i  # the position move i is played from
        if clocks[j] >= 100:
            return "goes on after the fifty-move rule ended the game (move %d, %s)" % (i + 1, pv[i])
        if repeats(j):
            return "goes on from a repeated position (move %d, %s)" % (i + 1, pv[i])
        if repeats(j + 1):
            return "move %d (%s) repeats a position" % (i + 1, pv[i])
    return None


def search_lines(eng, before, position, depth):
    """The principal variations that one search prints."""
    eng.send("ucinewgame")
    for line in before:
        eng.send(line)
        if line.startswith("go"):
            eng.until(lambda l: l.startswith("bestmove"))
    eng.send(position)
    eng.send("go depth %d" % depth)
    out = eng.until(lambda l: l.startswith("bestmove"))
    return [l.split(" pv ", 1)[1].split() for l in out if l.startswith("info") and " pv " in l]


def main():
    a, exe = script_args()
    sfexe = find_stockfish()
    if not sfexe:
        print("stockfish is missing (make test-deps installs it)")
        return 1
    replay = Replay(Stockfish(sfexe))
    workdir = os.path.join(a.bindir, "testwork", "pv_game_end")
    os.makedirs(workdir, exist_ok=True)
    eng = LineProcess(command_for(exe), cwd=workdir)
    eng.send("uci")
    eng.until(lambda l: l.startswith("uciok"))
    eng.send("setoption name OwnBook value false")

    failures = []
    for name, before, position, depth, reach in CASES:
        fen, game = fen_and_moves(position)
        pvs = search_lines(eng, before, position, depth)
        if not pvs:
            failures.append("%s: no line printed" % name)
            continue
        for pv in pvs:
            fault = line_faults(replay, fen, game, pv)
            if fault:
                failures.append("%s: pv %s %s" % (name, " ".join(pv), fault))
        # A line that goes as far as the rules allow.
        if reach == "goes on" and not any(len(pv) > 1 for pv in pvs):
            failures.append("%s: no line goes on after the root move" % name)
        if reach == "clock 100" and not any(int(replay.fens(fen, game + pv)[-1].split()[4]) == 100 for pv in pvs):
            failures.append("%s: no line reaches the move that brings the clock to 100" % name)
        print("%s: %d lines, last: %s" % (name, len(pvs), " ".join(pvs[-1])))

    replay.sf.close()
    code, err = eng.close()
    if code != 0:
        failures.append("engine exit code %d" % code)
    if a.sanitize == "1" and err.strip():
        failures.append("sanitizer report:\n" + err[:2000])
    return report("pv_game_end", failures)


if __name__ == "__main__":
    sys.exit(main())
