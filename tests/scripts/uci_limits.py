#!/usr/bin/env python3
"""UCI limits and the lines that end a search: "go nodes N" stops within
N + 1000 nodes; with MultiPV above 1 the search ends with one block of
"info multipv 1..k" lines at one depth, sorted by score, the first line
beginning with the move played (also when time stops the search in the
middle of a pass); "go movetime T" uses 90 % to 100 % of its time by the
engine's own count (less its waits for a processor) unless the position has
a single legal move."""
import os, re, sys, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from transcript import command_for  # noqa: E402
from engine_session import LineProcess, TimedProgram, script_args  # noqa: E402

KIWIPETE = "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
PAWN_ENDING = "fen 8/P7/8/8/8/8/7k/K7 w - - 0 1"
MIDDLE_GAME = "fen r1bq1rk1/pppp1ppp/2n2n2/1B2p3/1b2P3/2N2N2/PPPP1PPP/R1BQ1RK1 w - - 8 6"


def search(eng, position, go):
    """The lines of one search and the seconds from "go" to "bestmove"."""
    eng.send("position " + position)
    t0 = time.monotonic()
    eng.send(go)
    lines = eng.until(lambda l: l.startswith("bestmove"))
    return lines, time.monotonic() - t0


def score_value(text):
    kind, v = text.split()
    v = int(v)
    return v if kind == "cp" else (100000 - v if v > 0 else -100000 - v)


def final_block_errors(lines, k):
    """What is wrong with the last k lines before "bestmove"."""
    best = lines[-1].split()[1]
    block = lines[-1 - k:-1]
    parsed = [re.match(r"info multipv (\d+) depth (\d+) .*score (cp -?\d+|mate -?\d+) .*? pv (\S+)", l) for l in block]
    if len(block) != k or not all(parsed):
        return f"no final block of {k} lines: {block}"
    if [int(m.group(1)) for m in parsed] != list(range(1, k + 1)):
        return f"lines not numbered 1..{k}: {block}"
    if len({m.group(2) for m in parsed}) != 1:
        return f"lines of different depths: {block}"
    scores = [score_value(m.group(3)) for m in parsed]
    if scores != sorted(scores, reverse=True):
        return f"lines not sorted by score: {scores}"
    if parsed[0].group(4) != best:
        return f"line 1 begins with {parsed[0].group(4)}, the move played is {best}"
    return None


def main():
    a, exe = script_args()
    slow = a.sanitize == "1"
    workdir = os.path.join(a.bindir, "testwork", "uci_limits")
    os.makedirs(workdir, exist_ok=True)
    failures = []
    eng = LineProcess(command_for(exe), cwd=workdir)
    eng.send("uci")
    eng.send("setoption name OwnBook value false")

    # 1. Node limits.
    for n in (1, 5000, 50000, 120000):
        lines, _ = search(eng, "startpos", f"go nodes {n}")
        nodes = [int(x) for l in lines for x in re.findall(r" nodes (\d+)", l)]
        if not nodes or nodes[-1] > n + 1000:
            failures.append(f"go nodes {n}: {nodes[-1:]} nodes")

    # 2. MultiPV: searches that end at their depth, by a node limit and by
    #    time in the middle of a pass; a single line when only one move is
    #    legal.
    eng.send("setoption name MultiPV value 3")
    for position, go in ((PAWN_ENDING, "go depth 8"), (KIWIPETE, "go depth 6"), ("startpos", "go nodes 30000"),
                         (MIDDLE_GAME, "go movetime 150"), (KIWIPETE, "go wtime 2000 btime 2000")):
        lines, _ = search(eng, position, go)
        err = final_block_errors(lines, 3)
        if err:
            failures.append(f"MultiPV {position} {go}: {err}")
        if sum(l.startswith("info multipv 1 ") for l in lines) < 1:
            failures.append(f"MultiPV {position} {go}: no lines")
    lines, _ = search(eng, "fen 7k/8/8/8/8/8/6PP/r5K1 w - - 0 1", "go depth 5")
    err = final_block_errors(lines, 1)
    if err:
        failures.append(f"MultiPV with one legal move: {err}")
    eng.send("setoption name MultiPV value 1")

    # 3. A fixed move time is used, not cut by the rules of a game clock: by
    #    the engine's own count at least 90 % of it, and, less the time the
    #    engine waited for a processor, no more than all of it (not judged
    #    in the slow sanitizer build, whose polls lie far apart); a single
    #    legal move is answered at once.
    for t in (100, 600):
        before = TimedProgram.waited_ms(eng)
        lines, _ = search(eng, MIDDLE_GAME, f"go movetime {t}")
        after = TimedProgram.waited_ms(eng)
        own = [int(x) for l in lines for x in re.findall(r" time (\d+)", l)]
        waited = after - before if before is not None and after is not None else 0.0
        if not own or own[-1] < t * 9 // 10:
            failures.append(f"go movetime {t}: the engine counted {own[-1:]} ms")
        elif not slow and own[-1] - waited > t:
            failures.append(f"go movetime {t}: the engine counted {own[-1]} ms, of which it waited {waited:.0f} ms")
    if not slow:
        _, used = search(eng, "fen 7k/8/8/8/8/8/6PP/r5K1 w - - 0 1", "go movetime 5000")
        if used > 2.5:
            failures.append(f"go movetime 5000 with one legal move answered after {used * 1000:.0f} ms")
    eng.close()

    for f in failures:
        print("FAIL " + f)
    print(f"UCI limits: {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
