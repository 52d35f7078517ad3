#!/usr/bin/env python3
"""Every command counts: a table of sessions, each checking one promise.

- A line read during a search that the search does not act on ("position",
  "go", "setoption", "ucinewgame", a console command) is carried out, in
  order, once the search has answered; every "go" gets exactly one
  "bestmove", legal in the last position sent before it (a UCI search
  leaves that position on the board).
- A refused "position" line (no position named, an illegal FEN, a NUL byte,
  an over-long line) leaves no position: "go" answers with an "info string"
  and "bestmove 0000" until the next valid position, also when the refusal
  arrives during a search. An illegal move inside "moves" is named; the
  moves before it are played, it and the ones after it are not.
- "go mate n" answers once its mate is measured, without a depth limit.
- After "ucinewgame" a search gives the nodes and move of a fresh process.

Stockfish's perft gives the legal moves."""
import os, subprocess, sys, threading, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from transcript import command_for  # noqa: E402
from engine_session import Stockfish, find_stockfish, script_args  # noqa: E402

START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
ITALIAN = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"
MATE_IN_4 = "8/8/1K1Q4/4N3/8/2k5/8/8 w - - 0 1"
NO_POSITION = "info string no position to search: the last position line was refused"


class Session:
    """The engine in a scratch folder; output lines are collected as they
    come. run(steps) sends lines (str or bytes), sleeps ("sleep", s) and
    waits for the n-th bestmove ("wait", n)."""

    def __init__(self, exe, workdir):
        self.p = subprocess.Popen(command_for(exe), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, cwd=workdir)
        self.lines, self.cond = [], threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.p.stdout:
            with self.cond:
                self.lines.append(raw.decode("latin-1").rstrip("\n"))
                self.cond.notify_all()

    def send(self, text):
        self.p.stdin.write((text.encode() if isinstance(text, str) else text) + b"\n")
        self.p.stdin.flush()

    def count(self, prefix):
        return sum(1 for l in self.lines if l.startswith(prefix))

    def wait_count(self, prefix, n, timeout=30):
        end = time.monotonic() + timeout
        with self.cond:
            while self.count(prefix) < n and time.monotonic() < end:
                self.cond.wait(0.05)
        return self.count(prefix) >= n

    def run(self, steps):
        """Runs the steps, then waits until everything sent has been
        executed ("isready" answered after the last search) and quits;
        returns the output lines, or None when a wait ran out."""
        ok = True
        for step in steps:
            if isinstance(step, tuple) and step[0] == "sleep":
                time.sleep(step[1])
            elif isinstance(step, tuple):
                ok = ok and self.wait_count("bestmove", step[1])
            else:
                self.send(step)
        ready = self.count("readyok") + 1
        self.send("isready")
        ok = ok and self.wait_count("readyok", ready)
        time.sleep(0.2)
        self.send("quit")
        try:
            self.p.wait(30)
        except subprocess.TimeoutExpired:
            self.p.kill()
            ok = False
        return list(self.lines) if ok else None


def bestmoves(out):
    return [l.split()[1] for l in out if l.startswith("bestmove")]


class Oracle:
    def __init__(self, sf):
        self.sf = sf

    def legal(self, fen, moves=()):
        return set(self.sf.divide(fen, list(moves), 1))

    def answers(self, out, positions):
        """True when the bestmoves are, one for one, legal in positions
        ((fen, moves) pairs; None for "0000")."""
        got = bestmoves(out)
        if len(got) != len(positions):
            return False
        return all(m == "0000" if p is None else m in self.legal(*p) for m, p in zip(got, positions))


def order_cases():
    """(name, steps, check(out, oracle))."""
    e4 = (START, ["e2e4"])
    yield ("position and go sent during a search run after it, each go answered once",
           ["uci", "position startpos", "go infinite", ("sleep", 0.3), "position startpos moves e2e4", "go depth 3",
            ("sleep", 0.3), "stop", ("wait", 2), "go depth 2", ("wait", 3)],
           lambda out, o: o.answers(out, [(START, []), e4, e4]))
    yield ("a go without a new position answers for the position sent",
           ["uci", "position startpos moves e2e4", "go depth 3", ("wait", 1), "go nodes 2000", ("wait", 2),
            "go depth 1", ("wait", 3)],
           lambda out, o: o.answers(out, [e4, e4, e4]))
    yield ("setoption sent during a search takes effect for the next one",
           ["uci", "position fen " + ITALIAN, "go infinite", ("sleep", 0.2), "setoption name MultiPV value 3",
            ("sleep", 0.2), "stop", ("wait", 1), "position fen " + ITALIAN, "go depth 4", ("wait", 2)],
           lambda out, o: o.answers(out, [(ITALIAN, []), (ITALIAN, [])])
           and any(l.startswith("info multipv 3 ") for l in out[out.index(next(
               l for l in out if l.startswith("bestmove"))):]))
    yield ("ucinewgame, position and go sent during a ponder search run after it",
           ["uci", "position startpos moves e2e4", "go ponder depth 30", ("sleep", 0.2), "ucinewgame",
            "position startpos moves d2d4", "go depth 2", ("sleep", 0.2), "ponderhit", ("sleep", 0.2), "stop",
            ("wait", 2)],
           lambda out, o: o.answers(out, [e4, (START, ["d2d4"])]))
    yield ("a refused position sent during a search counts in its place",
           ["uci", "position startpos", "go infinite", ("sleep", 0.2), "position startpos moves e2e4",
            b"position fen 4k3/8/8/8\x00/8/8/8/4K3 w - - 0 1", "go depth 2", ("sleep", 0.2), "stop", ("wait", 2),
            "position startpos moves e2e4", "go depth 2", ("wait", 3)],
           lambda out, o: o.answers(out, [(START, []), None, e4]) and NO_POSITION in out)
    yield ("an over-long position line sent during a search counts in its place",
           ["uci", "position startpos", "go infinite", ("sleep", 0.2), "position startpos moves e2e4",
            "position startpos moves " + "g1f3 f3g1 " * 3400, "go depth 2", ("sleep", 0.2), "stop", ("wait", 2)],
           lambda out, o: o.answers(out, [(START, []), None]))
    # The console carries out what it does not act on after its move.
    yield ("console commands sent during a search run after the move",
           ["easy", "sd 30", "go", ("sleep", 0.3), "mvd", "sd 2", "?", ("sleep", 0.5), "go", ("sleep", 1)],
           lambda out, o: sum(l.startswith("move ") for l in out) == 2
           and out.index(next(l for l in out if l.startswith("move "))) < out.index("castling flags = 15"))


# Lines that set up no position, after which "go" has nothing to answer for.
REFUSED = [
    "position fen 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",  # the side not to move is in check
    "position garbage",
    "position",
    "position fen kkkkkkkk/8/8/8/8/8/8/K7 w - - 0 1",
    "position fen 3Pk3/8/8/8/8/8/8/4K3 w - - 0 1",
    "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR W KQkq - 0 1",  # no FEN: side "W"
    b"position fen 4k3/8/8/8/8/8/8/4K2R\x00 w K - 0 1",
    "position fen moves e7e5",
    "position fen",
]


def refusal_cases():
    for line in REFUSED:
        name = (line.decode("latin-1").replace("\x00", "<NUL>") if isinstance(line, bytes) else line)
        yield ("refused: " + name,
               ["uci", "position startpos moves e2e4", "go depth 1", ("wait", 1), line, "go depth 2", ("wait", 2),
                "go infinite", ("sleep", 0.2), "isready", "stop", ("wait", 3), "position startpos", "go depth 1",
                ("wait", 4)],
               lambda out, o: o.answers(out, [(START, ["e2e4"]), None, None, (START, [])])
               and out.count(NO_POSITION) == 2)
    yield ("an illegal move in moves is named; the moves before it are played",
           ["uci", "position startpos moves e2e4 e2e4 e7e5", "go depth 3", ("wait", 1)],
           lambda out, o: o.answers(out, [(START, ["e2e4"])])
           and any(l.startswith("info string Illegal move in position line: e2e4") for l in out))


def mate_cases():
    yield ("go mate 5 answers once its mate in 4 is measured",
           ["uci", "position fen " + MATE_IN_4, "go mate 5", ("wait", 1)],
           lambda out, o: o.answers(out, [(MATE_IN_4, [])]) and any(" score mate 4 " in l for l in out))


def final_search(out):
    """Nodes of the last search's final line and its move."""
    info = [l for l in out if l.startswith("info depth ")][-1].split()
    return int(info[info.index("nodes") + 1]), bestmoves(out)[-1]


def main():
    _, exe = script_args()
    sfexe = find_stockfish()
    if not sfexe:
        print("stockfish is missing (make test-deps installs it)")
        return 1
    oracle = Oracle(Stockfish(sfexe))
    workdir = os.path.join(os.path.dirname(exe), "testwork", "commands_in_order")
    os.makedirs(workdir, exist_ok=True)
    failures = 0
    for name, steps, check in list(order_cases()) + list(refusal_cases()) + list(mate_cases()):
        out = Session(exe, workdir).run(steps)
        ok = out is not None and check(out, oracle)
        print(("ok   " if ok else "FAIL ") + name)
        if not ok:
            failures += 1
            print("  output tail:", (out or [])[-12:])
    # "ucinewgame" after another search gives a fresh engine, with the
    # default options and with others.
    for options in ([], ["setoption name Hash value 4", "setoption name Aggressivity value 150"]):
        search = ["position fen " + ITALIAN, "go depth 9"]
        fresh = Session(exe, workdir).run(["uci"] + options + search + [("wait", 1)])
        again = Session(exe, workdir).run(["uci"] + options + ["position startpos moves d2d4", "go depth 8",
                                                               ("wait", 1), "ucinewgame"] + search + [("wait", 2)])
        ok = fresh is not None and again is not None and final_search(fresh) == final_search(again)
        print(("ok   " if ok else "FAIL ") + "ucinewgame gives a fresh engine " + " ".join(options))
        if not ok:
            failures += 1
            print("  fresh", fresh and final_search(fresh), "after ucinewgame", again and final_search(again))
    oracle.sf.close()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
