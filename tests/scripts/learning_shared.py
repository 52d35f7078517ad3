#!/usr/bin/env python3
"""Engines learning in one folder at the same time: three engines start
together in a folder without a learning file, and each adds its own
positions to the one file while the others add theirs. Every record an
engine logs as added must be in the file afterwards, and a fresh engine must
find every one of them again.

Each position is learned by the engine's own rule, in four UCI searches: a
quiet one (the start position) gives a normal score; in the position itself
White is in check by a knight with one legal move, which repeats that score;
after the move the knight takes White's queen, and the depth-8 search there
scores the loss (the drop that queues the position); a last search, still a
queen down, confirms it below -400 and writes it. The positions differ only
in one white and one black pawn, which take no part in this.

The engines are all started (so each has opened the file) before any of
them writes: the outcome does not depend on how the writes interleave. An
engine that appends at the size it found at start-up overwrites the others'
records whatever the order."""
import os, re, struct, sys, tempfile, threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from transcript import command_for  # noqa: E402
from engine_session import LineProcess, ProgramEnded, report, script_args  # noqa: E402

RECORDS_START = 23 + 4 * 65536
ENGINES = 3


def positions(count):
    """count positions: White Kh1 Qd1 Rb3 Ph2 Pg2, Black Kg8 Nf2 (giving
    check) Ra8 Bc8 Bf8 Pf7 Pg7 Ph7, and one more pawn of each side on the
    queen's side. Kg1 is White's only move; Nxd1 then wins the queen."""
    white = [f + r for r in "2345" for f in "acde"]
    black = [f + r for r in "4567" for f in "abcde"]
    result = []
    for w in white:
        for b in black:
            if b != w and len(result) < count:
                board = [["."] * 8 for _ in range(8)]  # [rank][file], rank 0 = 1
                for piece, square in [("K", "h1"), ("Q", "d1"), ("R", "b3"), ("P", "g2"), ("P", "h2"), ("P", w),
                                      ("k", "g8"), ("n", "f2"), ("r", "a8"), ("b", "c8"), ("b", "f8"),
                                      ("p", "f7"), ("p", "g7"), ("p", "h7"), ("p", b)]:
                    board[int(square[1]) - 1][ord(square[0]) - ord("a")] = piece
                ranks = ["".join(board[r]) for r in range(7, -1, -1)]
                placement = "/".join(re.sub(r"\.+", lambda m: str(len(m.group())), r) for r in ranks)
                result.append(placement + " w - - 0 1")
    return result


def learn(engine, fens, problems):
    """Runs the four searches that make engine learn each position."""

    def go(position, depth):
        engine.send(position)
        engine.send(f"go depth {depth}")
        return engine.until(lambda l: l.startswith("bestmove"))[-1]

    try:
        for fen in fens:
            go("position startpos", 1)
            forced = go("position fen " + fen, 1)
            if forced.split()[:2] != ["bestmove", "h1g1"]:
                problems.append(f"{fen}: '{forced}', expected the only move h1g1")
            go(f"position fen {fen} moves h1g1 f2d1", 8)
            go(f"position fen {fen} moves h1g1 f2d1", 1)
    except (ProgramEnded, OSError) as e:
        problems.append(f"engine ended while learning: {e}")


def start(exe, work):
    engine = LineProcess(command_for(exe), cwd=work)
    engine.send("uci")
    engine.send("isready")
    engine.until(lambda l: l == "readyok")
    return engine


def run_engines(engines, shares, problems):
    """Lets each engine learn its share at the same time; a watchdog ends
    them all should one of them hang."""
    watchdog = threading.Timer(300, lambda: [e.p.kill() for e in engines])
    watchdog.start()
    threads = [threading.Thread(target=learn, args=(e, s, problems)) for e, s in zip(engines, shares)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    watchdog.cancel()
    for i, e in enumerate(engines):
        code, err = e.close()
        if code != 0 or err.strip():
            problems.append(f"engine {i}: exit code {code}, error output {err.strip()[-500:]!r}")


def log_lines(work):
    path = os.path.join(work, "learn.log")
    return open(path).read().splitlines() if os.path.exists(path) else []


def main():
    a, exe = script_args()
    each = 6 if a.sanitize == "1" else 15
    fens = positions(ENGINES * each)
    failures = []
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "Velmordex.ini"), "w") as f:
            f.write("Learning = on\nLogLearningIntoFile = on\n")
        engines = [start(exe, work) for _ in range(ENGINES)]
        run_engines(engines, [fens[i::ENGINES] for i in range(ENGINES)], failures)

        # Every position was added once, by the engine that learned it.
        lines = log_lines(work)
        added = [re.search(r"\tFEN = (\S+ w) - - h1g1$", l) for l in lines if "\tAdd: " in l]
        boards = sorted(m.group(1) if m else "?" for m in added)
        expected = sorted(" ".join(f.split()[:2]) for f in fens)
        if boards != expected or len(lines) != len(added):
            failures.append(f"learn.log has {len(lines)} lines, {len(added)} of them 'Add:', for "
                            f"{len(set(boards) & set(expected))} of the {len(fens)} positions")

        # The file holds exactly those records, each on its bucket's chain.
        data = open(os.path.join(work, "Learn.vx1"), "rb").read()
        records = (len(data) - RECORDS_START) // 24
        chained = 0
        for bucket in range(65536):
            link, steps = struct.unpack_from("<I", data, 23 + 4 * bucket)[0], 0
            while link and link + 24 <= len(data) and steps <= records:
                key1, link = struct.unpack_from("<I4xI", data, link + 12)
                chained += key1 & 0xFFFF == bucket
                steps += 1
        if (len(data) - RECORDS_START) % 24 or records != len(added) or chained != records:
            failures.append(f"Learn.vx1 is {len(data)} bytes: {records} records, {chained} of them on their "
                            f"bucket's chain, for {len(added)} 'Add:' lines")

        # A fresh engine finds each position, so it learns none of them anew:
        # learn.log stays as it is.
        probe = start(exe, work)
        run_engines([probe], [fens], failures)
        new = log_lines(work)[len(lines):]
        if new:
            failures.append(f"a fresh engine did not find {len(new)} of the positions, e.g. {new[0]!r}")
    return report("learning_shared", failures)


if __name__ == "__main__":
    sys.exit(main())
