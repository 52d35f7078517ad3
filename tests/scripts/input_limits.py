#!/usr/bin/env python3
"""Input the engine must survive: over-long lines (refused visibly; after a
refused "position" line no search answers for the old position), thousands
of tokens, upper-case move text, a game longer than the history, and end of
input in the middle of a line. Each run must end by itself with code 0, print what is
expected, and (in the sanitizer build) report nothing on standard error."""
import os, subprocess, sys, tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from transcript import command_for  # noqa: E402
from engine_session import script_args  # noqa: E402

def run(exe, data, workdir):
    p = subprocess.run(command_for(exe), input=data, capture_output=True, timeout=60, cwd=workdir)
    return p.returncode, p.stdout.decode("latin-1").splitlines(), p.stderr.decode("latin-1")


def shuffle(count):
    cycle = ["g8f6", "g1f3", "f6g8", "f3g1"]
    return [cycle[i % 4] for i in range(count)]


MAX_LINE = 32766  # bytes of the longest line the engine executes
REFUSED_TEXT = "input line longer than %d bytes ignored" % MAX_LINE
REFUSED = "info string " + REFUSED_TEXT  # after "uci"
NO_POSITION = "info string no position to search: the last position line was refused"


def bestmoves(out):
    return [line.split()[1] for line in out if line.startswith("bestmove")]


def padded_position(length):
    """A "position" line of exactly length bytes that plays e2e4 (the padding
    is a token that is no move)."""
    line = "position startpos moves e2e4 "
    return line + "x" * (length - len(line))


def cases():
    # 1. A 100 KB line (no keyword survives it) between two commands: it is
    # refused with a line that says so (on the console a plain line).
    yield ("long line", b"mvd\n" + b"x" * 100000 + b"\nmvd\nq\n",
           lambda out: out.count("castling flags = 15") == 2 and out.count(REFUSED_TEXT) == 1)
    # A "position" line that is refused leaves an old position on the board:
    # every "go" answers "bestmove 0000" (with a line that says why) until
    # the next position, "go infinite" only after "stop". 6,600 plies take
    # 33,023 bytes.
    game = "position startpos moves " + " ".join(["e2e4"] + shuffle(6599))
    yield ("6600-ply position line", ("uci\nposition startpos\ngo depth 1\n" + game + "\ngo depth 2\n"
                                      "go infinite\nisready\nstop\nposition startpos moves e2e4\ngo depth 1\nq\n").encode(),
           lambda out: REFUSED in out and out.count(NO_POSITION) == 2 and bestmoves(out)[1:3] == ["0000", "0000"]
           and out.index("readyok") < len(out) - 1 - out[::-1].index("bestmove 0000")
           and len(bestmoves(out)) == 4 and "0000" not in (bestmoves(out)[0], bestmoves(out)[3]))
    # The longest line is executed, one byte more is refused; either way the
    # position after it is searched again.
    for length, refused in ((MAX_LINE, False), (MAX_LINE + 1, True)):
        yield (f"position line of {length} bytes",
               ("uci\n" + padded_position(length) + "\ngo depth 1\nposition startpos\ngo depth 1\nq\n").encode(),
               lambda out, refused=refused: (REFUSED in out) == refused and len(bestmoves(out)) == 2
               and (bestmoves(out)[0] == "0000") == refused and bestmoves(out)[1] != "0000")
    # 2. 17000 tokens do not fit into one line of the buffer (the line is
    # dropped); 8500 one-letter tokens do, and their count is capped.
    yield ("17000 tokens", ("loadfen 4k3/8/8/8/8/8/8/4K2R w K -" + " x" * 17000 + "\nmvd\nq\n").encode(),
           lambda out: "castling flags = 15" in out)
    yield ("8500 tokens", ("position startpos moves e2e4" + " a" * 8500 + " e7e5\nbrd\nq\n").encode(),
           lambda out: " . . . . P . . ." in out and "*P*P*P*P*P*P*P*P" in out)
    # 3. Upper-case and out-of-board move texts are illegal moves.
    yield ("upper case", b"E2E4\ne2E4\nh8h9\nq\n",
           lambda out: "Illegal move: E2E4" in out and "Illegal move: e2E4" in out)
    # 4. Games longer than the game record: 2500 plies in one "position"
    # line, and typed moves after it, are all played (the record drops its
    # oldest plies), and the engine's answers go on.
    moves = ["e2e4"] + shuffle(2499)
    yield ("2500 plies", ("position startpos moves " + " ".join(moves) + "\nforce\nf3g1\ng8f6\nbrd\nq\n").encode(),
           lambda out: not any(line.startswith("Illegal move") for line in out) and " . . . . P . . ." in out
           and " R N B Q K B N R" in out and " . . . . .*N . ." in out)
    game = "position startpos moves " + " ".join(moves) + "\n"
    yield ("2500 plies, then the engine's moves", ("easy\n" + game + "go depth 1\n" * 3 + "q\n").encode(),
           lambda out: sum(line.startswith("move ") for line in out) == 3)
    yield ("2500 plies, then UCI searches", ("uci\n" + game + "go depth 1\n" * 2 + "q\n").encode(),
           lambda out: len([line for line in out if line.startswith("bestmove")]) == 2
           and "bestmove 0000" not in out)
    # 5. End of input in the middle of a line: the last line still runs.
    yield ("end mid-line, complete command", b"loadfen 4k3/8/8/8/8/8/8/R3K3 w Q -\nmvd",
           lambda out: "castling flags = 2" in out)
    # A search that only a command could end, started by that last line,
    # meets the end of input and the program leaves.
    yield ("end mid-line, infinite search", b"go infinite", lambda out: True)
    yield ("end mid-line, UCI infinite search", b"uci\ngo infinite", lambda out: "uciok" in out)
    yield ("end mid-line, analyze mode", b"analyze", lambda out: True)
    # 6. Nothing at all.
    yield ("empty input", b"", lambda out: out[:1] == ["Velmordex v1.97 [r2492/22.12.2016]"])


def main():
    _, exe = script_args()
    failures = 0
    with tempfile.TemporaryDirectory() as workdir:
        for name, data, check in cases():
            try:
                code, out, err = run(exe, data, workdir)
            except subprocess.TimeoutExpired:
                print(f"FAIL {name}: no end within 60 s")
                failures += 1
                continue
            ok = code == 0 and not any(s in err for s in ("AddressSanitizer", "runtime error", "LeakSanitizer"))
            ok = ok and check(out)
            print(("ok   " if ok else "FAIL ") + name)
            if not ok:
                failures += 1
                print("  exit code", code)
                print("  stdout tail:", out[-10:])
                print("  stderr:", err[-2000:])
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
