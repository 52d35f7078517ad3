#!/usr/bin/env python3
"""Engines learning in one folder at the same time: four engines share one
learning file, and each adds its own positions to it while the others add
theirs. Every record an engine logs as added must be in the file afterwards,
and a fresh engine must find every one of them again.

Each position is learned by the engine's own rule, in four UCI searches: a
quiet one (the start position) gives a normal score; in the position itself
White is in check by a knight with one legal move, which repeats that score;
after the move the knight takes White's queen, and the depth-8 search there
scores the loss (the drop that queues the position); a last search, still a
queen down, confirms it below -400 and writes it. The positions differ only
in one white and one black pawn, which take no part in this.

Writes that do not meet prove nothing, so the engines are made to meet. In
every round each engine gets its position ready, and the confirming
searches are then sent to all of them at once. And each write takes a while:
the file is a well-used one, whose buckets of the positions already hold
long chains of other records, which an engine walks to the end before it
appends. An engine that appends at a size it took without the others' lock
overwrites their records: without the locks some are lost in every run of
this test. The keys that name those buckets are taken from a first engine
that learns every position alone in a folder of its own."""
import os, re, struct, sys, tempfile, threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from transcript import command_for  # noqa: E402
from engine_session import LineProcess, ProgramEnded, report, script_args  # noqa: E402

RECORDS_START = 23 + 4 * 65536
ENGINES = 4
# Records ahead of a position's own in its bucket's chain.
FILLERS = 1000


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


def learn(engine, fens, problems, barrier=None):
    """Runs the four searches that make engine learn each position. With a
    barrier, the last search of each position waits for the other engines,
    and the barrier's action sends it to all of them at once."""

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
            if barrier:
                engine.send(f"position fen {fen} moves h1g1 f2d1")
                barrier.wait(timeout=240)
                engine.until(lambda l: l.startswith("bestmove"))
            else:
                go(f"position fen {fen} moves h1g1 f2d1", 1)
    except threading.BrokenBarrierError:
        problems.append("an engine did not reach the round's confirming search")
    except (ProgramEnded, OSError) as e:
        problems.append(f"engine ended while learning: {e}")
        if barrier:
            barrier.abort()


def start(exe, work):
    engine = LineProcess(command_for(exe), cwd=work)
    engine.send("uci")
    engine.send("isready")
    engine.until(lambda l: l == "readyok")
    return engine


def run_engines(engines, shares, problems, together=False):
    """Lets each engine learn its share at the same time, in rounds whose
    confirming searches start at once when together is set; a watchdog ends
    them all should one of them hang."""
    barrier = None
    if together:
        def confirm():
            for e in engines:
                e.send("go depth 1")
        barrier = threading.Barrier(len(engines), action=confirm)
    watchdog = threading.Timer(300, lambda: [e.p.kill() for e in engines])
    watchdog.start()
    threads = [threading.Thread(target=learn, args=(e, s, problems, barrier)) for e, s in zip(engines, shares)]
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


def new_folder(top, name, learn=None):
    """A folder for engines that learn and log, with a learning file when
    learn holds one."""
    work = os.path.join(top, name)
    os.mkdir(work)
    with open(os.path.join(work, "Velmordex.ini"), "w") as f:
        f.write("Learning = on\nLogLearningIntoFile = on\n")
    if learn is not None:
        with open(os.path.join(work, "Learn.vx1"), "wb") as f:
            f.write(learn)
    return work


def added_boards(lines):
    """The board and side of each "Add:" line of learn.log, in order."""
    found = [re.search(r"\tFEN = (\S+ w) - - h1g1$", l) for l in lines if "\tAdd: " in l]
    return [m.group(1) if m else "?" for m in found]


def learned_keys(exe, top, fens, failures):
    """{board: Key1} of every position, from the records of one engine that
    learns them all alone: its records follow learn.log's order."""
    work = new_folder(top, "alone")
    run_engines([start(exe, work)], [fens], failures)
    data = open(os.path.join(work, "Learn.vx1"), "rb").read()
    boards = added_boards(log_lines(work))
    if len(data) != RECORDS_START + 24 * len(fens) or len(boards) != len(fens):
        failures.append(f"alone: {len(boards)} positions added, Learn.vx1 is {len(data)} bytes")
    return {b: struct.unpack_from("<I", data, RECORDS_START + 24 * i + 12)[0] for i, b in enumerate(boards)}


def well_used_file(key1s):
    """A learning file whose bucket of each Key1 holds a chain of FILLERS
    records of other positions. A filler's Key2 never fits its Key1 (the
    bits the two share differ), so no position can be found in one."""
    data = bytearray(b"Velmordex learning file" + bytes(4 * 65536))
    for bucket in sorted({k & 0xFFFF for k in key1s}):
        link_at = 23 + 4 * bucket
        for j in range(FILLERS):
            key1 = bucket | (0x8000 + j) << 16
            struct.pack_into("<I", data, link_at, len(data))
            link_at = len(data) + 20
            data += struct.pack("<6I", 0, 0, 0, key1, (key1 >> 16) ^ 1, 0)
    return bytes(data)


def check_folder(work, fens, fillers):
    """What is wrong with the learning file and learn.log after fens were
    learned in work, in a file that held fillers records before."""
    failures = []
    # Every position was added once, by the engine that learned it.
    lines = log_lines(work)
    boards = sorted(added_boards(lines))
    expected = sorted(" ".join(f.split()[:2]) for f in fens)
    if boards != expected or len(lines) != len(boards):
        failures.append(f"learn.log has {len(lines)} lines, {len(boards)} of them 'Add:', for "
                        f"{len(set(boards) & set(expected))} of the {len(fens)} positions")

    # The file holds exactly those records more, each on its bucket's chain.
    data = open(os.path.join(work, "Learn.vx1"), "rb").read()
    records = (len(data) - RECORDS_START) // 24
    chained = 0
    for bucket in range(65536):
        link, steps = struct.unpack_from("<I", data, 23 + 4 * bucket)[0], 0
        while link and link + 24 <= len(data) and steps <= records:
            key1, link = struct.unpack_from("<I4xI", data, link + 12)
            chained += key1 & 0xFFFF == bucket
            steps += 1
    if (len(data) - RECORDS_START) % 24 or records != fillers + len(boards) or chained != records:
        failures.append(f"Learn.vx1 is {len(data)} bytes: {records - fillers} records more, {chained - fillers} "
                        f"of them on their bucket's chain, for {len(boards)} 'Add:' lines")
    return failures


def main():
    a, exe = script_args()
    each = 4 if a.sanitize == "1" else 8
    fens = positions(ENGINES * each)
    failures = []
    with tempfile.TemporaryDirectory() as top:
        learn = well_used_file(learned_keys(exe, top, fens, failures).values())
        work = new_folder(top, "shared", learn)
        engines = [start(exe, work) for _ in range(ENGINES)]
        run_engines(engines, [fens[i::ENGINES] for i in range(ENGINES)], failures, together=True)
        failures.extend(check_folder(work, fens, (len(learn) - RECORDS_START) // 24))

        # A fresh engine finds each position, so it learns none of them anew:
        # learn.log stays as it is.
        lines = log_lines(work)
        run_engines([start(exe, work)], [fens], failures)
        new = log_lines(work)[len(lines):]
        if new:
            failures.append(f"a fresh engine did not find {len(new)} of the positions, e.g. {new[0]!r}")
    return report("learning_shared", failures)


if __name__ == "__main__":
    sys.exit(main())
