#!/usr/bin/env python3
"""xboard commands that take the turn away from the engine while it thinks.
"force", "result", "undo", "remove" and "edit" stop the engine's search
without a move (none is printed, none stays on its board), and then act on
the position the GUI knows: the moves the GUI enters next must be accepted.
"?" and the clock still make it move; "post", "nopost", "easy" and
"hard" change their setting and leave the search running. A stray key ends nothing, also while
the engine ponders: it moves, then answers the line as unknown. "hint"
names the reply the engine's last search expected, and nothing in a new
game."""
import os, queue, re, subprocess, sys, threading, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from engine_session import script_args  # noqa: E402
from transcript import command_for  # noqa: E402

# The engine thinks as White after 1.e4 e5 with time to spare, pondering
# off ("easy") or on ("hard").
def start(pondering):
    return ["new", pondering, "post", "st 5", "force", "e2e4", "e7e5", "go"]



THINKING = r"\d+ -?\d+ \d+ \d+ "
EDIT = ["edit", "#", "Ke1", "Pe4", "c", "Ke8", "."]

# (pondering, lines sent while the engine thinks ("!" awaits a line that
#  begins so), moves the GUI enters next (each legal only on the position
#  the GUI knows), moves the engine must print, its answers that refuse a
#  line)
TURN_COMMANDS = [
    ("easy", ["force"], ["g1f3", "b8c6"], 0, []),
    ("easy", ["result 1/2-1/2 {Draw agreed}"], ["force", "g1f3", "b8c6"], 0, []),
    ("easy", ["undo"], ["force", "e7e6", "g1f3"], 0, []),
    ("easy", ["remove"], ["force", "d2d4", "d7d5"], 0, []),
    ("easy", EDIT, ["force", "e1d1"], 0, []),
    ("easy", ["?"], [], 1, []),
    ("easy", ["time 5000"], [], 1, []),
    # The thinking output and pondering switched during the search: it goes
    # on (and "force" then takes the turn away).
    ("easy", ["nopost", "force"], ["g1f3", "b8c6"], 0, []),
    ("hard", ["post", "easy", "hard", "force"], ["g1f3", "b8c6"], 0, []),
    # Stray keys, once read as "result", "force" and "undo": "?" ends the
    # search, and b8c6 (legal after any white move) must still be answered.
    ("easy", ["r", "?", "!move "], [], 1, ["Error (unknown command): r"]),
    ("easy", ["f", "?", "!move "], ["b8c6"], 2, ["Error (unknown command): f"]),
    ("easy", ["u", "?", "!move "], [], 1, ["Error (unknown command): u"]),
    ("hard", ["r", "?", "!move "], [], 1, ["Error (unknown command): r"]),
    ("hard", ["?", "!Hint: ", "f"], ["b8c6"], 2, ["Error (unknown command): f"]),
]

# (lines ("!" awaits a line that begins so), the "Hint" lines expected among
#  what they print; pondering prints one when it starts)
HINTS = [
    (["new", "easy", "st 1", "e2e4", "!move ", "hint"], 1),
    (["new", "hard", "st 1", "e2e4", "!Hint: ", "hint"], 2),
    (["new", "hint"], 0),
]


class Session:
    """The engine with its output lines in a queue."""

    def __init__(self, exe, workdir):
        self.p = subprocess.Popen(command_for(exe), cwd=workdir, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.q = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.p.stdout:
            self.q.put(line.rstrip("\n"))
        self.q.put(None)

    def send(self, *lines):
        for line in lines:
            self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def until(self, pattern, timeout=60):
        """The lines up to and including the first that matches pattern."""
        lines, end = [], time.monotonic() + timeout
        while True:
            try:
                line = self.q.get(timeout=max(0.01, end - time.monotonic()))
            except queue.Empty:
                raise RuntimeError("no line %r; last lines %r" % (pattern, lines[-5:]))
            if line is None:
                raise RuntimeError("engine ended; last lines %r" % lines[-5:])
            lines.append(line)
            if re.match(pattern, line):
                return lines

    def sync(self):
        """The lines up to the answer to "mvd" (which every mode prints)."""
        self.send("mvd")
        return self.until(r"castling flags = ")

    def close(self):
        try:
            self.send("quit")
            self.p.wait(10)
        except (OSError, subprocess.TimeoutExpired):
            self.p.kill()
            self.p.wait()


def send_lines(eng, lines):
    """Sends lines, awaiting the output a line "!text" names; the lines
    printed meanwhile."""
    out = []
    for line in lines:
        if line.startswith("!"):
            out += eng.until(line[1:])
        else:
            eng.send(line)
    return out


def turn_command_errors(eng, pondering, command, gui_moves, moves, refusals):
    """What is wrong with one case of TURN_COMMANDS."""
    eng.send(*start(pondering))
    eng.until(THINKING)
    out = send_lines(eng, command)
    eng.send(*gui_moves)
    out += eng.sync()
    printed = [l for l in out if l.startswith("move ")]
    refused = [l for l in out if l.startswith(("Illegal", "Error"))]
    if len(printed) != moves or refused != refusals:
        return "%d moves printed (%d expected), refused %s (%s expected)" % (len(printed), moves, refused, refusals)
    return None


def hint_errors(eng, lines, count):
    """What is wrong with one case of HINTS."""
    out = send_lines(eng, lines)
    out += eng.sync()
    hints = [l for l in out if l.startswith("Hint")]
    if len(hints) != count or len(set(hints)) > 1 or not all(re.fullmatch(r"Hint: [a-h][1-8][a-h][1-8]", l)
                                                               for l in hints):
        return "Hint lines %s" % hints
    return None


def main():
    a, exe = script_args()
    workdir = os.path.join(a.bindir, "testwork", "xboard_turn_commands")
    os.makedirs(workdir, exist_ok=True)
    failures = []
    # Each case in a fresh engine: a case that fails may leave it anywhere.
    cases = [("%s %s" % (c[0], c[1][0]), turn_command_errors, c) for c in TURN_COMMANDS] + \
            [(" / ".join(c[0]), hint_errors, c) for c in HINTS]
    for name, check, case in cases:
        eng = Session(exe, workdir)
        eng.send("xboard", "protover 2")
        try:
            eng.until(r"feature ")
            err = check(eng, *case)
        except RuntimeError as e:
            err = str(e)
        eng.close()
        if err:
            failures.append("%s: %s" % (name, err))
    for f in failures:
        print("FAIL " + f)
    print("xboard turn commands: %d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
