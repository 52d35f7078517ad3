#!/usr/bin/env python3
"""UCI limits and the lines that end a search: "go nodes N" stops within
N + 1000 nodes; with MultiPV above 1 the search ends with one block of
"info multipv 1..k" lines at one depth, sorted by score, the first line
beginning with the move played (also when time stops the search in the
middle of a pass); "go movetime T" uses 90 % to 100 % of its time by the
engine's own count (less its waits for a processor); a game's clock with a
single legal move is answered at once, after a search of a few plies.

A depth limit holds beside a clock or a move time (UCI, and xboard's "sd"
beside "st", "level" and "time"), and a ponder search that reaches it still
waits for "ponderhit". A single legal move is searched under every analysis
limit, and only briefly while a game's clock runs, whose last line still
shows that search's depth, score and nodes; no info line shows a depth,
score or node count that the search did not produce. Limits
below their range: "go depth 0" or below searches depth 1, a negative
"go movetime" gives the shortest search, "go mate 0" or below no mate
limit."""
import os, queue, re, sys, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from transcript import command_for  # noqa: E402
from engine_session import Engine, LineProcess, TimedProgram, script_args  # noqa: E402

KIWIPETE = "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
PAWN_ENDING = "fen 8/P7/8/8/8/8/7k/K7 w - - 0 1"
MIDDLE_GAME = "fen r1bq1rk1/pppp1ppp/2n2n2/1B2p3/1b2P3/2N2N2/PPPP1PPP/R1BQ1RK1 w - - 8 6"
# Black's king has one move, f1g1, and is mated in one after it.
SINGLE_MOVE = "fen 8/8/4R3/8/8/6K1/8/5k2 b - - 1 1"
MATE_IN_TWO = "fen 5k2/2R5/8/8/4R3/6p1/8/7K w - - 0 1"
CLOCK = "wtime 30000 btime 30000"
# A single legal move on a clock: the plies of its search, and the time its
# last line may show (by the engine's own count; a normal move at this clock
# gets some 600 ms).
BRIEF_PLIES = 4
BRIEF_MS = 50

# A depth limit beside a clock: (protocol, lines, deepest iteration, 1 when
# it must be reached exactly). The xboard lines follow "new" and "easy";
# each xboard case runs in a fresh engine, whose clock starts unset.
DEPTH_LIMITS = [
    ("uci", ["position startpos", "go wtime 30000 btime 30000 winc 300 binc 300 depth 6"], 6, 0),
    ("uci", ["position startpos", "go movetime 5000 depth 6"], 6, 0),
    ("uci", ["position startpos", "go depth 6"], 6, 1),
    ("uci", ["position startpos", "go ponder wtime 30000 btime 30000 depth 4"], 4, 0),
    ("xboard", ["st 4", "sd 5", "e2e4"], 5, 0),
    ("xboard", ["level 40 5 0", "time 30000", "otim 30000", "sd 5", "e2e4"], 5, 0),
    ("xboard", ["sd 5", "e2e4"], 5, 1),
]

# Single legal moves, limits below their range, and lines that end no
# search: (position, "go" line, what ends the search: None when it answers
# by itself, else the lines sent once it has been seen to search, the last
# being "stop" or "ponderhit", and "isready" sent before that one (the lines
# before it must leave the search running, and wait for the command loop,
# which answers them as it would at rest: nothing for an illegal move, no
# second "bestmove"); the deepest iteration
# (exact, or "<=N"), or "brief" for a search of at most BRIEF_PLIES whose
# last line the engine gives within BRIEF_MS; the score of the last line,
# or None).
ANSWERS = [
    (SINGLE_MOVE, "go depth 10", None, "<=10", "mate -1"),
    (SINGLE_MOVE, "go nodes 5000", None, None, "mate -1"),
    (SINGLE_MOVE, "go mate 3", None, None, None),
    (SINGLE_MOVE, "go movetime 300", None, None, "mate -1"),
    (SINGLE_MOVE, "go infinite", ["stop"], None, "mate -1"),
    (SINGLE_MOVE, "go ponder " + CLOCK, ["ponderhit"], None, "mate -1"),
    (SINGLE_MOVE, "go " + CLOCK, None, "brief", "mate -1"),
    # At these clocks the brief search's share of the move's time is below
    # one millisecond: it never starts a second iteration, however fast.
    (SINGLE_MOVE, "go wtime 300 btime 300", None, "1", None),
    (SINGLE_MOVE, "go wtime 3000 btime 3000", None, "1", None),
    ("startpos", "go depth 8 searchmoves e2e5 h2h3", None, "8", None),
    ("startpos", "go depth 0", None, "1", None),
    ("startpos", "go depth -1", None, "1", None),
    ("startpos", "go movetime -5", None, None, None),
    (MATE_IN_TWO, "go mate 0", None, None, "mate 2"),
    (MATE_IN_TWO, "go mate -1", None, None, "mate 2"),
    ("startpos", "go infinite", ["a2a5", "stop"], None, None),
    ("startpos", "go infinite", ["post", "stop"], None, None),
    ("startpos", "go infinite", ["new", "stop"], None, None),
    ("startpos", "go ponder " + CLOCK, ["new", "ponderhit"], None, None),
]


class Session(Engine):
    """The engine with every line it prints kept until take()."""

    def __init__(self, exe, workdir):
        super().__init__(exe, workdir)
        self.kept = []

    def seen(self, line):
        super().seen(line)
        self.kept.append(line)

    def take(self):
        lines, self.kept = self.kept, []
        return lines

    def waits_for(self, prefix, timeout=20):
        """1 when a line beginning with prefix comes within timeout seconds
        (a guard against a search that never ends, not a speed test)."""
        try:
            self.wait_for(prefix, timeout)
            return 1
        except queue.Empty:
            return 0


def deepest(lines):
    """The deepest iteration of UCI info lines or xboard thinking lines, with
    the node count and score of its last line (0, None, None without one)."""
    best = (0, None, None)
    for l in lines:
        m = re.match(r"info (?:multipv \d+ )?depth (\d+) .*?score (cp -?\d+|mate -?\d+) .*?nodes (\d+)", l)
        if m:
            d = (int(m.group(1)), int(m.group(3)), m.group(2))
        else:
            m = re.match(r"(\d+) (-?\d+) \d+ (\d+) ", l)
            if not m:
                continue
            d = (int(m.group(1)), int(m.group(3)), m.group(2))
        if d[0] >= best[0]:
            best = d
    return best


def depth_limit_errors(exe, workdir, protocol, lines, depth, exact):
    """What is wrong with one case of DEPTH_LIMITS."""
    eng = Session(exe, workdir)
    eng.send("uci" if protocol == "uci" else "xboard")
    if protocol == "xboard":
        eng.send("new")
        eng.send("easy")
    for line in lines:
        eng.send(line)
    err = []
    if "ponder" in lines[-1]:
        # It reaches its depth and waits: "isready" is answered, no move.
        if not eng.waits_for("info depth %d " % depth):
            err.append("no line of depth %d" % depth)
        eng.send("isready")
        eng.wait_for("readyok")
        if any(l.startswith("bestmove") for l in eng.kept):
            err.append("answered before ponderhit")
        eng.send("ponderhit")
    if not eng.waits_for("bestmove" if protocol == "uci" else "move ", 60):
        err.append("no answer")
    got = deepest(eng.take())[0]
    if got > depth or (exact and got != depth):
        err.append("deepest iteration %d" % got)
    eng.quit()
    return err


def answer_errors(eng, position, go, release, depth, score, slow):
    """What is wrong with one case of ANSWERS (the time of a brief search is
    not judged in the slow sanitizer build)."""
    eng.send("position " + position)
    eng.send(go)
    err = []
    if release:
        # The search waits for its release: "isready" is answered, no move.
        *typed, release = release
        if not eng.waits_for("info depth ", 5):
            err.append("no line of a search before " + release)
        for line in typed:
            eng.send(line)
        eng.send("isready")
        eng.wait_for("readyok")
        if any(l.startswith("bestmove") for l in eng.kept):
            err.append("answered before " + release)
        eng.send(release)
    if not eng.waits_for("bestmove"):
        err.append("no answer by itself")
        eng.send("stop")
        if not eng.waits_for("bestmove", 5):
            err.append("no answer to stop")
            return err
    # Every line sent has been carried out once "isready" is answered.
    eng.send("isready")
    eng.wait_for("readyok")
    lines = eng.take()
    answers = [l for l in lines if l.startswith("bestmove")]
    if len(answers) != 1 or answers[0].startswith("bestmove 0000"):
        err.append("answers %s" % answers)
    if any(l.startswith("Illegal") for l in lines):
        err.append("answered an illegal move")
    infos = [l for l in lines if l.startswith("info")]
    if depth == "brief":
        times = [int(x) for x in re.findall(r" time (\d+) ", infos[-1])] if infos else []
        if not slow and (not times or times[0] > BRIEF_MS):
            err.append("a brief search answered after %s ms" % times)
        depth = "<=%d" % BRIEF_PLIES
    got, nodes, last = deepest(infos)
    if not nodes:
        err.append("no line of a search: %s" % infos[-1:])
    elif depth and (got > int(depth[2:]) if depth.startswith("<=") else got != int(depth)):
        err.append("deepest iteration %d" % got)
    if score and last != score:
        err.append("score %s" % last)
    return err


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
        _, used = search(eng, "fen 7k/8/8/8/8/8/6PP/r5K1 w - - 0 1", "go wtime 60000 btime 60000")
        if used > 2.5:
            failures.append(f"a clock with one legal move answered after {used * 1000:.0f} ms")
    eng.close()

    # 4. A depth limit beside a clock or a move time.
    for protocol, lines, depth, exact in DEPTH_LIMITS:
        for e in depth_limit_errors(exe, workdir, protocol, lines, depth, exact):
            failures.append(f"{protocol} {' / '.join(lines)}: {e}")

    # 5. Single legal moves and limits below their range.
    eng = Session(exe, workdir)
    eng.send("uci")
    for position, go, release, depth, score in ANSWERS:
        for e in answer_errors(eng, position, go, release, depth, score, slow):
            failures.append(f"{position} {' / '.join([go] + (release or []))}: {e}")
    # The same under MultiPV, which has a driver of its own: an analysis
    # searches the single move to its limit, a game's clock briefly (the
    # driver's first iteration is two plies deep).
    eng.send("setoption name MultiPV value 3")
    for go, depth, score in (("go depth 5", "<=5", "mate -1"), ("go " + CLOCK, "brief", "mate -1"),
                             ("go wtime 300 btime 300", "2", None)):
        for e in answer_errors(eng, SINGLE_MOVE, go, None, depth, score, slow):
            failures.append(f"MultiPV 3, one legal move, {go}: {e}")
    eng.quit()

    for f in failures:
        print("FAIL " + f)
    print(f"UCI limits: {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
