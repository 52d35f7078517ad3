"""Games on real clocks between two UCI programs in their own processes, as
a tournament manager plays them: each move is timed from the "go" to the
"bestmove" and taken off the mover's clock, the increment is added after
it, and a move that comes after the clock ran out loses on time. Debian's
stockfish is the rules oracle (legal moves, and the FEN for the draw rules);
a game ends by mate, stalemate, repetition, the fifty-move rule, bare kings
or after max_plies (a draw)."""
import queue
from dataclasses import dataclass, field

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

    def seen(self, line):
        """Keeps in own_time the last "time" an info line reported (the
        program's own count of milliseconds since the "go")."""
        if line.startswith("info") and " time " in line:
            words = line.split()
            self.own_time = int(words[words.index("time") + 1])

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

    @property
    def forfeit(self):
        return self.reason in ("time", "illegal move", "no answer")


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


def play_game(programs, start, clock_ms, inc_ms, oracle, max_plies=400, first_white=True):
    """One game from the FEN start; programs[0] plays White when first_white."""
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
        t0 = p.send(f"go wtime {int(clocks[0])} btime {int(clocks[1])} winc {inc_ms} binc {inc_ms}")
        try:
            t1, line = p.wait_for("bestmove", timeout=clocks[colour] / 1000 + 10)
        except queue.Empty:
            g.result, g.reason = ("0-1" if colour == 0 else "1-0"), "no answer"
            return g
        left = clocks[colour] - (t1 - t0) * 1000
        g.used[mover] += (t1 - t0) * 1000
        g.answers[mover] += 1
        if left < g.lowest_left:
            g.lowest_left, g.lowest_mover = left, mover
        if left >= 0:
            g.lowest_in_time = min(g.lowest_in_time, left)
        if left < 0:
            g.detail = (f"{(t1 - t0) * 1000:.1f} ms used with {clocks[colour]:.1f} ms on the clock, "
                        f"the program counted {p.own_time} ms")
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
          progress=None, cwd_b=None):
    """Plays a game from each start, the programs taking turns at White;
    the second program runs in cwd_b when given (its own parameter file).
    Returns the games."""
    exe = find_stockfish()
    if exe is None:
        raise RuntimeError("stockfish (the rules oracle) is not installed")
    oracle = Stockfish(exe)
    cwd_b = cwd_b or cwd
    programs = [UciProgram(argv_a, cwd, options_a), UciProgram(argv_b, cwd_b, options_b)]
    games = []
    try:
        for i, start in enumerate(starts):
            g = play_game(programs, start, clock_ms, inc_ms, oracle, max_plies, first_white=(i % 2 == 0))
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
