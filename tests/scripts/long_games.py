#!/usr/bin/env python3
"""Games longer than the game record holds at once. The engine's answer
after a 577-ply "position startpos moves ..." must be legal in the real
position, checked with the engine's own legal-move list after replaying the
same moves in a fresh process; an xboard game entered move by move past 600
plies goes on with legal engine moves; a repetition is still seen after the
record dropped its oldest plies."""
import os, re, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from transcript import command_for  # noqa: E402
from engine_session import LineProcess, script_args  # noqa: E402

SHUFFLE = ["g1f3", "g8f6", "f3g1", "f6g8"]


def shuffle(count):
    return [SHUFFLE[i % 4] for i in range(count)]


def legal_moves(argv, workdir, moves):
    """The coordinate texts of the legal moves after moves, from a fresh
    process's "moves" list (piece letter, from-square, to-square)."""
    p = LineProcess(argv, cwd=workdir)
    p.send("position startpos moves " + " ".join(moves))
    p.send("moves")
    lines = p.until(lambda l: ");" in l)
    p.close()
    return {m[1:5] for m in re.findall(r"([A-Z][a-h][1-8][a-h][1-8])\S* \(", lines[-1])}


def main():
    a, exe = script_args()
    argv = command_for(exe)
    workdir = os.path.join(a.bindir, "testwork", "long_games")
    os.makedirs(workdir, exist_ok=True)
    failures = 0

    # 1. 572 plies of knight moves, then five plies that leave Black to move.
    game = shuffle(572) + ["e2e4", "d7d5", "e4d5", "d8d5", "b1c3"]
    assert len(game) == 577
    p = LineProcess(argv, cwd=workdir)
    p.send("uci")
    p.send("position startpos moves " + " ".join(game))
    p.send("go depth 4")
    best = p.until(lambda l: l.startswith("bestmove"))[-1].split()[1]
    p.close()
    legal = legal_moves(argv, workdir, game)
    if best[:4] not in legal:
        print(f"FAIL 577 plies: bestmove {best} is not among the legal moves {sorted(legal)}")
        failures += 1

    # 2. An xboard game entered one move at a time, then the engine plays
    #    both sides; every move it plays must be legal where it was played.
    p = LineProcess(argv, cwd=workdir)
    p.send("xboard")
    p.send("new")
    p.send("easy")
    p.send("force")
    p.send("sd 2")
    played = shuffle(600)
    for m in played:
        p.send(m)
    engine_moves = []
    for _ in range(12):
        p.send("go")
        line = p.until(lambda l: l.startswith("move ") or l.startswith("Illegal"))[-1]
        if not line.startswith("move "):
            print(f"FAIL xboard game: {line}")
            failures += 1
            break
        engine_moves.append((len(played), line.split()[1]))
        played.append(line.split()[1])
        p.send("force")
    p.close()
    for ply, move in engine_moves[:3] + engine_moves[-2:]:
        if move[:4] not in legal_moves(argv, workdir, played[:ply]):
            print(f"FAIL xboard game: the engine's move {move} at ply {ply} is illegal")
            failures += 1

    # 3. 700 plies of shuffling: the position repeats, also seen after the
    #    record dropped its oldest plies.
    p = LineProcess(argv, cwd=workdir)
    p.send("position startpos moves " + " ".join(shuffle(700)))
    p.send("sd 1")
    p.send("go")
    out = p.until(lambda l: l.startswith("move "))
    p.close()
    if "1/2-1/2 {Draw by repetition}" not in out:
        print("FAIL 700 plies: no repetition announced")
        failures += 1

    print(f"long games: {failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
