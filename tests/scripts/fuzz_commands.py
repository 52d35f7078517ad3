#!/usr/bin/env python3
"""Fuzz test of the command interpreter (sanitizer build): 10,000 command
lines in all.

1. A stream of random and mutated lines (keywords of the command table with
   random arguments, lines of the transcripts, random bytes) with searches
   among them, stopped by whatever line comes next. The engine must end with
   code 0 after the final "quit", within the time limit, with no sanitizer
   report.
2. UCI sessions: "position" plus a "go" with random limits, stopped at a
   random moment ("stop", "ponderhit", nothing), with random lines in
   between. Every "go" must get exactly one "bestmove" (and none after
   "quit").
3. UCI sessions with commands sent during the searches: positions (some of
   them refused), "go", "setoption", "ucinewgame", "stop", "ponderhit" and
   "isready" at random moments. Every "go" must get exactly one
   "bestmove", in order, legal in the last position sent before it (with a
   legal ponder move), or "0000" when that position line was refused or
   the position has no legal move; stockfish's perft is the oracle.

Lines that begin with "q" (which end the program), deep "perft" runs and
huge hash sizes are left out of the random stream. The seed is printed so
that a failure can be repeated with --seed."""
import glob, os, random, re, subprocess, sys, threading, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from transcript import command_for  # noqa: E402
from engine_session import Stockfish, find_stockfish, script_args  # noqa: E402

KEYWORDS = ["pgneval", "clean", "reload", "help", "new", "post", "reset", "level", "moves", "edit", "loadfen",
            "epdevl", "selftest", "nopost", "perft", "sd", "stop", "st", "go", "ponderhit", "white", "remove",
            "analyze", "black", "force", "brd", "time", "otime", "otim", "easy", "hard", "evl", "undo", "fritz",
            "xboard", "mvd", "demo", "bkm", "ucinewgame", "uci", "setoption", "isready", "egtbstat", "position",
            "debug", "exit", "result", ".", "?", "protover", "accepted", "random", "computer"]
ARGS = ["0", "1", "2", "3", "-1", "40", "5:30", "99999999999", "e2e4", "e7e5", "g1f3", "e7e8q", "a7a8n", "h2h1",
        "startpos", "fen", "moves", "name", "value", "Hash", "MultiPV", "Aggressivity", "Defensivity", "OwnBook",
        "true", "false", "Clear", "depth", "nodes", "movetime", "wtime", "btime", "winc", "binc", "movestogo",
        "mate", "infinite", "ponder", "searchmoves", "8/8/8/8/8/8/8/8", "w", "b", "KQkq", "-",
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", "SyzygyPath", "PawnHash", "x" * 600]
STOPPERS = ["stop", "?", "new", "force", "post", "nopost", "exit", "undo", "easy", "result"]
FENS = ["startpos", "fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
        "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "fen 4k3/4P3/4K3/8/8/8/8/8 b - - 0 1"]


def transcript_lines(root):
    lines = []
    for path in glob.glob(os.path.join(root, "tests", "transcripts", "*.t")):
        for line in open(path, encoding="utf-8", errors="replace"):
            if line.startswith("> "):
                lines.append(line[2:].rstrip("\n"))
    return lines or ["go depth 2"]


def mutate(rng, line):
    ops = rng.randrange(6)
    b = bytearray(line.encode("latin-1", "replace"))
    if ops == 0 and b:
        del b[rng.randrange(len(b)):]
    elif ops == 1:
        b.insert(rng.randrange(len(b) + 1), rng.randrange(1, 256))
    elif ops == 2 and b:
        b[rng.randrange(len(b))] = rng.randrange(1, 256)
    elif ops == 3:
        b = b.upper() if rng.random() < 0.5 else b + b" " + rng.choice(ARGS).encode()
    elif ops == 4:
        b = b"  " + b + b"\r"
    else:
        b = b + b" " + bytes(rng.randrange(32, 127) for _ in range(rng.randrange(1, 40)))
    return bytes(c for c in b if c != 10)


def random_line(rng, pool):
    r = rng.random()
    if r < 0.45:
        kw = rng.choice(KEYWORDS)
        if kw == "go":
            args = rng.choice([["depth", str(rng.randrange(1, 4))], ["nodes", str(rng.randrange(1, 5000))],
                               ["movetime", str(rng.randrange(1, 40))], ["infinite"], ["ponder", "depth", "2"],
                               ["wtime", "300", "btime", "300"], ["mate", str(rng.randrange(-3, 4))], []])
        else:
            args = [rng.choice(ARGS) for _ in range(rng.randrange(0, 5))]
        text = " ".join([kw] + args).encode("latin-1")
    elif r < 0.75:
        text = rng.choice(pool).encode("latin-1", "replace")
        if rng.random() < 0.7:
            text = mutate(rng, text.decode("latin-1"))
    elif r < 0.85:
        text = bytes(rng.randrange(1, 256) for _ in range(rng.randrange(0, 80)))
        text = bytes(c for c in text if c != 10)
    else:
        text = rng.choice(STOPPERS).encode()
    return text


# The interpreter's keywords in table order, to tell which one a line runs.
TABLE = ["pgneval", "q", "clean", "reload", "help", "new", "post", "reset", "level", "moves", "edit", "loadfen",
         "epdevl", "selftest", "nopost", "perft", "sd", "stop", "st", "go", "ponderhit", "white", "remove",
         "analyze", "black", "force", "brd", "time", "otime", "easy", "hard", "evl", "undo", "fritz", "xboard",
         "mvd", "demo", "bkm", "ucinewgame", "uci", "setoption", "isready", "egtbstat", "position", "protover", "debug"]


def as_read(text):
    """The line as the interpreter sees it: the first carriage return
    becomes a blank, and leading blanks do not count."""
    t = text.decode("latin-1").replace("\r", " ", 1)
    return t.lstrip(" ").lower()


def keyword_of(text):
    """The keyword a line runs: an exact first word, else the first keyword
    of which the line is a prefix or which is a prefix of the line."""
    t = as_read(text)
    words = t.split(" ")
    if words[0] in TABLE:
        return words[0]
    for k in TABLE:
        if t and (t.startswith(k) or k.startswith(t)):
            return k
    return None


def acceptable(text):
    t = as_read(text)
    if t.startswith("q"):
        return False
    first = t.split(" ")[0] if t else ""
    if "perft" in t or (len(first) >= 2 and "perft".startswith(first)):
        return False
    if "hash" in t and re.search(r"\d{3,}", t):
        return False
    if first.startswith("st") and re.search(r"\d{3,}", t):  # "st 999": minutes per move
        return False
    return True


def scratch(exe):
    """The folder the engine runs in: a scratch folder, where the files the
    commands write ("epdevl", "pgneval", learning) land and no parameter
    file is found."""
    workdir = os.path.join(os.path.dirname(exe), "testwork", "fuzz_commands")
    os.makedirs(workdir, exist_ok=True)
    return workdir


def run(exe, data, timeout):
    p = subprocess.Popen(command_for(exe), stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         cwd=scratch(exe))
    try:
        out, err = p.communicate(data, timeout=timeout)
    except subprocess.TimeoutExpired:
        p.kill()
        out, err = p.communicate()
        return None, out, err
    return p.returncode, out, err


# No line begins with a q: when some other mode has taken the "edit" line,
# these lines reach the interpreter, where a q ends the program.
EDIT_LINES = [b"#", b"c", b"Ke1", b"ke8", b"Kd4", b"kd5", b"Pe4 Qe2", b"pd5 qe7", b"Pa1", b"ph8", b"Pe4", b"pd5",
              b"Rh1", b"ra8", b"Nf3", b"bc4", b"xe1", b"xe8", b"xe2", b"Xh8", b"Kz9", b"k", b"zz"]


def edit_lines(rng):
    """What follows an "edit" line: men placed, taken off and cleared, a
    colour switch, bad characters, and mostly a '.' that leaves edit mode
    (the searches after it must cope with whatever board was accepted)."""
    lines = [rng.choice(EDIT_LINES) for _ in range(rng.randrange(0, 8))]
    if rng.random() < 0.9:
        lines.append(b".")
    return lines


def end_session(s, problems):
    """Sends quit; a problem when the engine does not end, or ends with an error."""
    s.send(b"quit")
    try:
        code = s.p.wait(60)
    except subprocess.TimeoutExpired:
        s.p.kill()
        code = None
        problems.append("no end after quit")
    if code not in (0, None):
        problems.append(f"exit code {code}")


def stream_phase(exe, rng, pool, count):
    lines = []
    while len(lines) < count:
        text = random_line(rng, pool)
        if acceptable(text):
            lines.append(text)
            if keyword_of(text) == "edit":
                lines += edit_lines(rng)
    data = b"\n".join(lines) + b"\n\n.\nexit\nstop\n\nquit\n"
    code, out, err = run(exe, data, 600)
    problems = []
    if code is None:
        problems.append("no end within the time limit")
    elif code != 0:
        problems.append(f"exit code {code}: " + err.decode("latin-1")[-600:])
    if b"AddressSanitizer" in err or b"runtime error" in err:
        problems.append("sanitizer report:\n" + err.decode("latin-1")[-3000:])
    return problems


class Session:
    def __init__(self, exe):
        self.p = subprocess.Popen(command_for(exe), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, cwd=scratch(exe))
        self.lines, self.cond = [], threading.Condition()
        self.err, self.sent = [], []
        threading.Thread(target=self._read, args=(self.p.stdout, self.lines), daemon=True).start()
        threading.Thread(target=self._read, args=(self.p.stderr, self.err), daemon=True).start()

    def _read(self, stream, sink):
        for raw in stream:
            with self.cond:
                sink.append(raw.decode("latin-1").rstrip("\n"))
                self.cond.notify_all()

    def send(self, text):
        self.sent.append(text)
        try:
            self.p.stdin.write(text + b"\n")
            self.p.stdin.flush()
        except BrokenPipeError:
            pass

    def bestmoves(self):
        return sum(1 for l in self.lines if l.startswith("bestmove"))

    def wait_bestmoves(self, n, timeout=60):
        end = time.monotonic() + timeout
        with self.cond:
            while self.bestmoves() < n:
                if time.monotonic() > end:
                    return False
                self.cond.wait(0.05)
        return True


def session_phase(exe, rng, pool, count):
    s = Session(exe)
    s.send(b"uci")
    sent, gos, problems = 1, 0, []
    while sent < count:
        s.send(("position " + rng.choice(FENS)).encode())
        limits = rng.choice(["depth 2", "nodes 3000", "movetime 20", "infinite", "ponder depth 2",
                             "ponder wtime 500 btime 500", "wtime 400 btime 400 winc 10 binc 10",
                             "mate 2 movetime 30", "depth 3 searchmoves e2e4 a1a8 d2d4"])
        s.send(("go " + limits).encode())
        gos += 1
        sent += 2
        time.sleep(rng.random() * 0.03)
        for _ in range(rng.randrange(0, 3)):
            s.send(rng.choice([b"isready", b"otim 10", b"bogus line", b"position startpos"]))
            sent += 1
        if "infinite" in limits or "ponder" in limits:
            s.send(rng.choice([b"stop", b"ponderhit", b"stop"]))
            sent += 1
            if "infinite" in limits:
                s.send(b"stop")
                sent += 1
        if not s.wait_bestmoves(gos):
            code = s.p.poll()
            problems.append(f"no bestmove for \"go {limits}\" (go number {gos}, exit code {code}); "
                            f"last lines sent {s.sent[-6:]!r}; stderr {s.err[-5:]!r}")
            break
        if s.bestmoves() != gos:
            problems.append(f"{s.bestmoves()} bestmoves after {gos} searches")
            break
        # Lines between searches: none may print a bestmove.
        for _ in range(rng.randrange(0, 4)):
            text = random_line(rng, pool)
            # No line that starts a search or changes the protocol or the clock.
            if acceptable(text) and keyword_of(text) not in (
                    "go", "analyze", "help", "demo", "selftest", "pgneval", "xboard", "position", "loadfen", "edit",
                    "st", "sd", "level", "time", "white", "black", "new", "undo", "remove", "reset", "fritz") \
                    and not re.match(rb"\s*[a-hA-H][1-8]", text):
                s.send(text)
                sent += 1
        s.send(b"isready")
        sent += 1
    end_session(s, problems)
    if s.bestmoves() != gos:
        problems.append(f"{s.bestmoves()} bestmoves for {gos} searches")
    if any("AddressSanitizer" in l or "runtime error" in l for l in s.err):
        problems.append("sanitizer report:\n" + "\n".join(s.err[-40:]))
    return problems, gos


START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
# "position" lines with the position each leaves (fen, moves), or None
# when the line is refused.
HELD_POSITIONS = [("position startpos", (START, ())), ("position startpos moves e2e4", (START, ("e2e4",))),
                  ("position startpos moves e2e4 e2e4 e7e5", (START, ("e2e4",))),
                  ("position startpos moves g1f3 g8f6 f3g1 f6g8 e2e4 e7e5", (START, ("g1f3", "g8f6", "f3g1", "f6g8",
                                                                                   "e2e4", "e7e5")))] \
    + [("position " + f, (f[4:], ())) for f in FENS if f.startswith("fen ")] \
    + [("position fen 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1", None), ("position garbage", None), ("position", None),
       ("position fen 3Pk3/8/8/8/8/8/8/4K3 w - - 0 1", None), ("position fen moves e7e5", None),
       ("position fen 4k3/8/8/8/8/8/8/4K2R\x00 w K - 0 1", None)]
HELD_GOS = ["depth 1", "depth 2", "nodes 2000", "movetime 20", "infinite", "ponder depth 2", "mate 2 movetime 30",
            "wtime 300 btime 300 winc 10 binc 10"]
HELD_OTHERS = [b"setoption name MultiPV value 1", b"setoption name MultiPV value 3", b"ucinewgame", b"isready",
               b"stop", b"ponderhit", b"bogus line", b"setoption name Hash value 2"]


class LegalMoves:
    """Legal moves of a position after some moves, from stockfish."""

    def __init__(self, sf):
        self.sf, self.cache = sf, {}

    def __call__(self, fen, moves):
        key = (fen, tuple(moves))
        if key not in self.cache:
            self.cache[key] = set(self.sf.divide(fen, list(moves), 1))
        return self.cache[key]


def answer_problem(legal, position, line):
    """What is wrong with a "bestmove" line for position (None: refused)."""
    words = line.split()
    move = words[1] if len(words) > 1 else ""
    if position is None:
        return None if move == "0000" else "a move for a refused position"
    fen, moves = position
    moves_now = legal(fen, moves)
    if not moves_now:
        return None if move == "0000" else "a move in a position without one"
    if move not in moves_now:
        return f"{move} is not legal"
    if len(words) == 4 and words[3] not in legal(fen, list(moves) + [move]):
        return f"ponder move {words[3]} is not legal after {move}"
    return None


def held_phase(exe, rng, legal, count):
    """Phase 3: rounds of a search with commands sent while it runs."""
    s = Session(exe)
    s.send(b"uci")
    sent, problems, expected = 1, [], []
    current = None
    while sent < count:
        line, current = rng.choice(HELD_POSITIONS)
        s.send(line.encode("latin-1"))
        s.send(("go " + rng.choice(HELD_GOS)).encode())
        expected.append((current, s.sent[-1]))
        sent += 2
        for _ in range(rng.randrange(1, 6)):
            time.sleep(rng.random() * 0.03)
            r = rng.random()
            if r < 0.3:
                line, current = rng.choice(HELD_POSITIONS)
                s.send(line.encode("latin-1"))
            elif r < 0.55:
                s.send(("go " + rng.choice(HELD_GOS)).encode())
                expected.append((current, s.sent[-1]))
            else:
                s.send(rng.choice(HELD_OTHERS))
            sent += 1
        # Searches that only "stop" ends get one until every "go" has its
        # answer.
        for _ in range(40):
            if s.wait_bestmoves(len(expected), timeout=0.2):
                break
            s.send(b"stop")
            sent += 1
        if s.bestmoves() != len(expected):
            problems.append(f"{s.bestmoves()} bestmoves for {len(expected)} searches; last lines sent "
                            f"{s.sent[-8:]!r}; stderr {s.err[-5:]!r}")
            break
    s.send(b"isready")
    end_session(s, problems)
    answers = [l for l in s.lines if l.startswith("bestmove")]
    if len(answers) != len(expected):
        problems.append(f"{len(answers)} bestmoves for {len(expected)} searches")
    for (position, go), answer in zip(expected, answers):
        problem = answer_problem(legal, position, answer)
        if problem:
            problems.append(f"\"{answer}\" for \"{go.decode()}\" in {position}: {problem}")
    if any("AddressSanitizer" in l or "runtime error" in l for l in s.err):
        problems.append("sanitizer report:\n" + "\n".join(s.err[-40:]))
    return problems, len(expected)


def main():
    def extra(ap):
        ap.add_argument("--seed", type=int, default=None)
        ap.add_argument("--lines", type=int, default=10000)
        ap.add_argument("--held-lines", type=int, default=1500)

    a, exe = script_args(extra)
    if a.sanitize != "1":
        print("the fuzz test runs against the sanitizer build")
        return 0
    seed = a.seed if a.seed is not None else random.randrange(1 << 30)
    print(f"seed {seed}")
    rng = random.Random(seed)
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    pool = transcript_lines(root)
    t0 = time.monotonic()
    problems = stream_phase(exe, rng, pool, a.lines * 7 // 10)
    t1 = time.monotonic()
    p2, gos = session_phase(exe, rng, pool, a.lines - a.lines * 7 // 10)
    problems += p2
    t2 = time.monotonic()
    print(f"stream {t1 - t0:.1f} s, sessions {t2 - t1:.1f} s with {gos} searches")
    sfexe = find_stockfish()
    if not sfexe:
        problems.append("stockfish is missing (make test-deps installs it)")
    else:
        sf = Stockfish(sfexe)
        p3, held = held_phase(exe, rng, LegalMoves(sf), a.held_lines)
        sf.close()
        problems += p3
        print(f"commands during searches {time.monotonic() - t2:.1f} s with {held} searches")
    for p in problems:
        print("FAIL " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
