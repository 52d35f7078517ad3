"""Games on clocks between two UCI programs in their own processes. By
default as a tournament manager plays them, on real clocks: each move is
timed from the moment "go" is written to the moment the read that brought
"bestmove" returned, less what the referee itself waited for a processor
between the program's writing and that read (by that much the stamp was
late), and taken off the mover's clock; a move that leaves the
clock below minus the margin (0 ms by default) loses on time, otherwise the
clock (at least 0) gets the increment. Each program's output is read in the
thread that waits for it, so no other thread of the referee can hold back
the stamp of an answer. With charge="engine" (two copies of this engine) a
move is charged what the engine itself decided: its own count of the time
(the "time" of its last info line) less the time it waited for a processor,
and a move that took more than its clock, or searched past the hard limit of
its budget, is a fault of the engine. Debian's stockfish is the rules oracle
(legal moves, and the FEN for the draw rules); a game ends by mate,
stalemate, repetition, the fifty-move rule, bare kings or after max_plies
(a draw). No game is adjudicated on the programs' scores."""
import os
import select
import subprocess
import time
from collections import deque
from dataclasses import dataclass, field

from clock_games import SLACK_MS, hard_limit_ms
from engine_session import Stockfish, find_stockfish, reported_time

# What every program of a fair match is set to, where its "uci" answer
# declares the option: the same hash size, one search thread, no opening
# book of its own (the openings come from the referee) and no pondering.
FAIR_SETTINGS = (("Hash", "16"), ("Threads", "1"), ("OwnBook", "false"), ("Ponder", "false"))


class NoAnswer(Exception):
    """The awaited line did not come in time, or the program ended."""


def referee_waited_ms():
    """Milliseconds the calling thread of the referee has so far spent ready
    to run but waiting for a processor (/proc/thread-self/schedstat), or
    None where the kernel does not keep it."""
    try:
        with open("/proc/thread-self/schedstat") as f:
            return int(f.read().split()[1]) / 1e6
    except (OSError, IndexError, ValueError):
        return None


class UciProgram:
    """A UCI program in its own process. send() writes a line and returns the
    time just before the write; wait_for() returns the first line with a
    prefix and the time the read that brought it returned, and keeps in
    own_time the last "time" an info line reported. options are raw lines
    sent after "uciok"; settings are (name, value) pairs sent as setoption
    lines only for the options the program declares."""

    def __init__(self, argv, cwd=None, options=(), settings=()):
        self.p = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, cwd=cwd)
        self.fd = self.p.stdout.fileno()
        self.partial = b""
        self.pending = deque()   # (arrival, line) read but not yet handed out
        # Ms the referee waited for a processor between the program's writing
        # and the read of the chunk that held the last line wait_for returned.
        self.late = 0.0
        self.ended = False
        self.own_time = None
        self.declared = {}       # lower-case option name -> name as declared
        self.send("uci")
        while True:
            _, line = self.wait_for("", timeout=60)
            if line.startswith("option name "):
                name = line[len("option name "):].split(" type ")[0].strip()
                self.declared[name.lower()] = name
            elif line.startswith("uciok"):
                break
        self.applied = []
        for name, value in settings:
            if name.lower() in self.declared:
                self.send(f"setoption name {self.declared[name.lower()]} value {value}")
                self.applied.append(f"{self.declared[name.lower()]}={value}")
        for o in options:
            self.send(o)
        self.ready()

    def send(self, line):
        t = time.monotonic()
        try:
            self.p.stdin.write((line + "\n").encode())
            self.p.stdin.flush()
        except OSError:
            self.ended = True
        return t

    def seen(self, line):
        self.own_time = reported_time(line, self.own_time)

    def wait_for(self, prefix, timeout=60):
        """(arrival time, line) of the first line that starts with prefix;
        NoAnswer when none came within timeout seconds or the program ended."""
        end = time.monotonic() + timeout
        while True:
            while self.pending:
                t, line, late = self.pending.popleft()
                self.seen(line)
                if line.startswith(prefix):
                    self.late = late
                    return t, line
            if self.ended:
                raise NoAnswer("the program ended")
            left = end - time.monotonic()
            # The referee sleeps in select() until the program writes: what it
            # then waits for a processor before the read makes the stamp late.
            asleep = referee_waited_ms()
            if left <= 0 or not select.select([self.fd], [], [], left)[0]:
                raise NoAnswer(f"nothing within {timeout:.0f} s")
            chunk = os.read(self.fd, 65536)
            t = time.monotonic()
            awake = referee_waited_ms()
            late = awake - asleep if asleep is not None and awake is not None else 0.0
            if not chunk:
                self.ended = True
                continue
            *lines, self.partial = (self.partial + chunk).split(b"\n")
            self.pending.extend((t, l.decode("latin-1").rstrip("\r"), late) for l in lines)

    def ready(self):
        self.send("isready")
        self.wait_for("readyok")

    def cpu_ms(self):
        """Milliseconds of processor time the process has used so far, the
        threads that have ended included (/proc/PID/stat, in clock ticks),
        or None where there is no such file."""
        try:
            with open(f"/proc/{self.p.pid}/stat") as f:
                words = f.read().rsplit(")", 1)[1].split()
            return (int(words[11]) + int(words[12])) * 1000 / os.sysconf("SC_CLK_TCK")
        except (OSError, IndexError, ValueError):
            return None

    def waited_ms(self):
        """Milliseconds the main thread has so far spent ready to run but
        waiting for a processor (the kernel's run delay in
        /proc/PID/schedstat), or None where the kernel does not keep it."""
        try:
            with open(f"/proc/{self.p.pid}/schedstat") as f:
                return int(f.read().split()[1]) / 1e6
        except (OSError, IndexError, ValueError):
            return None

    def quit(self):
        try:
            self.send("quit")
            self.p.wait(10)
        except Exception:
            self.p.kill()
            self.p.wait()


def charge_clock(clock_ms, used_ms, inc_ms, margin_ms=0):
    """(left, flagged, next clock) of a move that used used_ms of a clock of
    clock_ms: it loses on time when it leaves less than minus margin_ms;
    otherwise the clock, never below 0, gets the increment."""
    left = clock_ms - used_ms
    if left < -margin_ms:
        return left, True, None
    return left, False, max(left, 0.0) + inc_ms


@dataclass
class Game:
    start: str               # FEN
    result: str = "*"        # "1-0", "0-1", "1/2-1/2"
    reason: str = ""
    moves: list = field(default_factory=list)
    lowest_left: float = 1e9  # the lowest clock left (ms) when a move arrived
    lowest_mover: int = -1    # 0: the first program, 1: the second
    used: list = field(default_factory=lambda: [0.0, 0.0])  # ms of thinking by program
    answers: list = field(default_factory=lambda: [0, 0])   # moves by program
    detail: str = ""
    lowest_in_time: float = 1e9  # the same over the moves that came in time
    faults: list = field(default_factory=list)  # moves past the hard limit (charge="engine")
    first_white: bool = True
    # Processor time (ms) each program used over its moves, from "go" to
    # "bestmove": against used, the share of its thinking time it was given.
    cpu: list = field(default_factory=lambda: [0.0, 0.0])
    # Ms of the wall time of each program's moves in which the referee itself
    # waited for a processor, and the most in one move: not charged.
    held: list = field(default_factory=lambda: [0.0, 0.0])
    held_most: float = 0.0

    @property
    def forfeit(self):
        return self.reason in ("time", "illegal move", "no answer", "no time reported")


def draw_by_rule(fen, seen):
    """The draw rule that ends the game at this FEN, or None."""
    board, side, castling, ep, halfmove = fen.split()[:5]
    key = " ".join((board, side, castling, ep))
    seen[key] = seen.get(key, 0) + 1
    if seen[key] >= 3:
        return "repetition"
    if int(halfmove) >= 100:
        return "fifty moves"
    men = [c for c in board if c.isalpha()]
    if sorted(men) in (["K", "k"], ["B", "K", "k"], ["K", "N", "k"], ["K", "b", "k"], ["K", "k", "n"]):
        return "insufficient material"
    return None


def play_game(programs, start, clock_ms, inc_ms, oracle, max_plies=400, first_white=True, charge="wall",
              margin_ms=0):
    """One game from the FEN start; programs[0] plays White when first_white.
    charge: "wall" or "engine" (see above); margin_ms: how far below zero a
    clock may go before the move loses on time."""
    g = Game(start, first_white=first_white)
    clocks = [float(clock_ms), float(clock_ms)]   # by colour: 0 White, 1 Black
    colour = 0 if start.split()[1] == "w" else 1
    seen = {}
    for p in programs:
        p.send("ucinewgame")
        p.ready()
    while True:
        legal = oracle.divide(start, g.moves, 1)
        if not legal:
            fen = oracle.fen(start, g.moves)
            oracle.send("position fen " + fen)
            oracle.send("d")
            checkers = oracle.until(lambda l: l.startswith("Checkers:"))[-1].split(":")[1].strip()
            if checkers:
                g.result, g.reason = ("0-1" if colour == 0 else "1-0"), "mate"
            else:
                g.result, g.reason = "1/2-1/2", "stalemate"
            return g
        rule = draw_by_rule(oracle.fen(start, g.moves), seen)
        if rule or len(g.moves) >= max_plies:
            g.result, g.reason = "1/2-1/2", rule or "ply limit"
            return g
        mover = colour if first_white else 1 - colour
        p = programs[mover]
        p.send(f"position fen {start}" + (" moves " + " ".join(g.moves) if g.moves else ""))
        p.own_time = None
        before, cpu_before = p.waited_ms(), p.cpu_ms()
        t0 = p.send(f"go wtime {int(clocks[0])} btime {int(clocks[1])} winc {inc_ms} binc {inc_ms}")
        # A loaded machine may hold an answer back for seconds: the engine's
        # own count decides, so its answer is awaited longer.
        grace = 60 if charge == "engine" else 10
        try:
            t1, line = p.wait_for("bestmove", timeout=max(clocks[colour], 0) / 1000 + grace)
        except NoAnswer as e:
            g.detail = f"{e} (clock {clocks[colour]:.0f} ms)"
            g.result, g.reason = ("0-1" if colour == 0 else "1-0"), "no answer"
            return g
        wall = (t1 - t0) * 1000
        # What the referee waited for a processor after the answer was written
        # made its stamp late: no time of the program's.
        held = min(wall, p.late)
        after, cpu_after = p.waited_ms(), p.cpu_ms()
        waited = after - before if before is not None and after is not None else None
        ran = cpu_after - cpu_before if cpu_before is not None and cpu_after is not None else None
        g.cpu[mover] += ran or 0.0
        measured = (f"{wall:.1f} ms wall ({held:.0f} ms of it the referee waited), "
                    f"the program counted {p.own_time} ms, it ran "
                    f"{'an unknown time' if ran is None else f'{ran:.0f} ms'} and waited "
                    f"{'an unknown time' if waited is None else f'{waited:.0f} ms'} for a processor, "
                    f"clock {clocks[colour]:.1f} ms")
        if charge == "engine":
            if p.own_time is None:
                g.detail = f"no info line with the time used before {line!r}; {measured}"
                g.result, g.reason = ("0-1" if colour == 0 else "1-0"), "no time reported"
                return g
            used = max(0.0, p.own_time - (waited or 0.0))
            limit = hard_limit_ms(clocks[colour], inc_ms, 0)
            if used - limit > SLACK_MS:
                g.faults.append(f"ply {len(g.moves) + 1}: past the hard limit {limit} ms by more than "
                                f"{SLACK_MS} ms: {measured}")
        else:
            used = wall - held
            g.held[mover] += held
            g.held_most = max(g.held_most, held)
        left, flagged, next_clock = charge_clock(clocks[colour], used, inc_ms, margin_ms)
        g.used[mover] += used
        g.answers[mover] += 1
        if left < g.lowest_left:
            g.lowest_left, g.lowest_mover = left, mover
        if not flagged:
            g.lowest_in_time = min(g.lowest_in_time, left)
        if flagged:
            g.detail = measured
            g.result, g.reason = ("0-1" if colour == 0 else "1-0"), "time"
            return g
        move = line.split()[1] if len(line.split()) > 1 else "0000"
        if move not in legal:
            # The program's own board, for the report.
            p.send("brd")
            board = []
            try:
                while len(board) < 8:
                    _, l = p.wait_for("", timeout=5)
                    if len(l) == 16 and l[1] in ". PNBRQKpnbrqk" and l[0] in " *":
                        board.append(l)
            except NoAnswer:
                pass
            g.detail = f"answer {line!r}; its board {board}; position fen {start} moves {' '.join(g.moves)}"
            g.result, g.reason = ("0-1" if colour == 0 else "1-0"), "illegal move"
            g.moves.append(move)
            return g
        clocks[colour] = next_clock
        g.moves.append(move)
        colour ^= 1


def openings(path, count):
    """count FENs from an EPD file, repeated as needed."""
    fens = []
    for line in open(path):
        parts = line.split()
        if len(parts) >= 4:
            fens.append(" ".join(parts[:4]) + " 0 1")
    return [fens[i % len(fens)] for i in range(count)]


def match(argv_a, argv_b, starts, clock_ms, inc_ms, max_plies=400, cwd=None, options_a=(), options_b=(),
          progress=None, cwd_b=None, charge="wall", settings=(), margin_ms=0):
    """Plays a game from each start, the programs taking turns at White;
    the second program runs in cwd_b when given (its own parameter file).
    charge: how a move is taken off the clock (see above); settings: the
    options both programs get where they declare them (FAIR_SETTINGS for a
    strength match); margin_ms: see play_game. Returns the games."""
    exe = find_stockfish()
    if exe is None:
        raise RuntimeError("stockfish (the rules oracle) is not installed")
    oracle = Stockfish(exe)
    cwd_b = cwd_b or cwd
    def start_both():
        return [UciProgram(argv_a, cwd, options_a, settings), UciProgram(argv_b, cwd_b, options_b, settings)]

    programs = start_both()
    games = []
    try:
        for i, start in enumerate(starts):
            g = play_game(programs, start, clock_ms, inc_ms, oracle, max_plies, first_white=(i % 2 == 0),
                          charge=charge, margin_ms=margin_ms)
            games.append(g)
            if progress:
                progress(i, g)
            if g.forfeit:
                # A program that lost on time may still be thinking: start afresh.
                for p in programs:
                    p.quit()
                programs = start_both()
    finally:
        for p in programs:
            p.quit()
        oracle.close()
    return games


def score(games):
    """Points of the first program."""
    pts = 0.0
    for g in games:
        if g.result == "1/2-1/2":
            pts += 0.5
        elif (g.result == "1-0") == g.first_white:
            pts += 1
    return pts
