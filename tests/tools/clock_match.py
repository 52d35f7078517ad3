"""Games on clocks between two UCI programs in their own processes. By
default as a tournament manager plays them, on real clocks: each move is
timed from the "go" to the "bestmove" and taken off the mover's clock, the
increment is added after it, and a move that comes after the clock ran out
loses on time. With charge="engine" (two copies of this engine) a move is
charged what the engine itself decided: its own count of the time (the
"time" of its last info line) less the time it waited for a processor, and
a move that took more than its clock, or searched past the hard limit of its
budget, is a fault of the engine. Debian's stockfish is the rules oracle
(legal moves, and the FEN for the draw rules); a game ends by mate,
stalemate, repetition, the fifty-move rule, bare kings or after max_plies
(a draw)."""
import queue
from dataclasses import dataclass, field

from clock_games import SLACK_MS, hard_limit_ms
from engine_session import Stockfish, TimedProgram, find_stockfish


class UciProgram(TimedProgram):
    """A UCI program in its own process; send() returns the time the line
    was written, wait_for() the first line with a prefix and its arrival."""

    def __init__(self, argv, cwd=None, options=()):
        super().__init__(argv, cwd)
        self.send("uci")
        self.wait_for("uciok")
        for o in options:
            self.send(o)
        self.ready()

    def wait_for(self, prefix, timeout=60):
        return super().wait_for(prefix, timeout)

    def ready(self):
        self.send("isready")
        self.wait_for("readyok")

    def quit(self):
        try:
            self.send("quit")
            self.p.wait(10)
        except Exception:
            self.p.kill()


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


def play_game(programs, start, clock_ms, inc_ms, oracle, max_plies=400, first_white=True, charge="wall"):
    """One game from the FEN start; programs[0] plays White when first_white.
    charge: "wall" or "engine" (see above)."""
    g = Game(start)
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
        before = p.waited_ms()
        t0 = p.send(f"go wtime {int(clocks[0])} btime {int(clocks[1])} winc {inc_ms} binc {inc_ms}")
        # A loaded machine may hold an answer back for seconds: the engine's
        # own count decides, so its answer is awaited longer.
        grace = 60 if charge == "engine" else 10
        try:
            t1, line = p.wait_for("bestmove", timeout=max(clocks[colour], 0) / 1000 + grace)
        except queue.Empty:
            g.detail = f"no answer within {max(clocks[colour], 0) / 1000 + grace:.0f} s"
            g.result, g.reason = ("0-1" if colour == 0 else "1-0"), "no answer"
            return g
        wall = (t1 - t0) * 1000
        after = p.waited_ms()
        waited = after - before if before is not None and after is not None else None
        measured = (f"{wall:.1f} ms wall, the program counted {p.own_time} ms, it waited "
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
            used = wall
        left = clocks[colour] - used
        g.used[mover] += used
        g.answers[mover] += 1
        if left < g.lowest_left:
            g.lowest_left, g.lowest_mover = left, mover
        if left >= 0:
            g.lowest_in_time = min(g.lowest_in_time, left)
        if left < 0:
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
            except queue.Empty:
                pass
            g.detail = f"answer {line!r}; its board {board}; position fen {start} moves {' '.join(g.moves)}"
            g.result, g.reason = ("0-1" if colour == 0 else "1-0"), "illegal move"
            g.moves.append(move)
            return g
        clocks[colour] = left + inc_ms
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
          progress=None, cwd_b=None, charge="wall"):
    """Plays a game from each start, the programs taking turns at White;
    the second program runs in cwd_b when given (its own parameter file).
    charge: how a move is taken off the clock (see above). Returns the
    games."""
    exe = find_stockfish()
    if exe is None:
        raise RuntimeError("stockfish (the rules oracle) is not installed")
    oracle = Stockfish(exe)
    cwd_b = cwd_b or cwd
    programs = [UciProgram(argv_a, cwd, options_a), UciProgram(argv_b, cwd_b, options_b)]
    games = []
    try:
        for i, start in enumerate(starts):
            g = play_game(programs, start, clock_ms, inc_ms, oracle, max_plies, first_white=(i % 2 == 0),
                          charge=charge)
            g.first_white = i % 2 == 0
            games.append(g)
            if progress:
                progress(i, g)
            if g.forfeit:
                # A program that lost on time may still be thinking: start afresh.
                for p in programs:
                    p.quit()
                programs = [UciProgram(argv_a, cwd, options_a), UciProgram(argv_b, cwd_b, options_b)]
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
