"""What the engine's test scripts and benchmarks share: their command line,
a plain line-by-line session with a program (the engine or an oracle such as
stockfish), Debian's stockfish as a move oracle, and an engine session whose
output lines carry the time they arrived."""
import argparse, os, queue, shutil, subprocess, sys, threading, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from transcript import command_for  # noqa: E402

PROGRAM = "velmordex_x64_popcnt"


def script_args(extra=None, description=None):
    """The arguments ctest passes to every script: --bindir (the build
    directory) and --sanitize (1 for the sanitizer build); extra(parser) may
    add more, description is what --help prints above them. Returns the
    arguments and the absolute path of the 64-bit popcnt program in the
    build directory."""
    ap = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bindir", required=True)
    ap.add_argument("--sanitize", default="0")
    if extra:
        extra(ap)
    a = ap.parse_args()
    return a, os.path.abspath(os.path.join(a.bindir, PROGRAM))


class ProgramEnded(Exception):
    """The program closed its output before the awaited line came."""


class LineProcess:
    """A program spoken to one line at a time: send() writes a line,
    until(test) returns the lines read up to and including the first one that
    test accepts."""

    def __init__(self, cmd, cwd=None):
        self.p = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True, bufsize=1, cwd=cwd)

    def send(self, text):
        self.p.stdin.write(text + "\n")
        self.p.stdin.flush()

    def until(self, test):
        lines = []
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise ProgramEnded("program ended early; last lines: %r" % lines[-5:])
            line = line.rstrip("\n")
            lines.append(line)
            if test(line):
                return lines

    def close(self, timeout=30):
        """Sends "quit" and returns the exit code and what the program wrote
        to its error output."""
        try:
            self.send("quit")
        except OSError:
            pass
        try:
            _, err = self.p.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.p.kill()
            _, err = self.p.communicate()
        return self.p.returncode, err


def report(name, failures):
    """Prints each failure and the script's verdict; returns its exit code."""
    for f in failures:
        print("FAIL:", f)
    print(f"{name}:", "FAIL" if failures else "ok")
    return 1 if failures else 0


def position_command(fen, moves):
    """The UCI line that sets up fen and then plays moves."""
    return "position fen %s moves %s" % (fen, " ".join(moves)) if moves else "position fen " + fen


def find_stockfish():
    """The path of Debian's stockfish, or None when it is not installed."""
    exe = shutil.which("stockfish") or "/usr/games/stockfish"
    return exe if os.path.exists(exe) else None


class Stockfish(LineProcess):
    """Debian's stockfish as an oracle: divide() gives the perft count below
    every legal move of a position after some moves, fen() its FEN."""

    def __init__(self, exe):
        super().__init__([exe])
        self.send("uci")
        self.until(lambda l: l.startswith("uciok"))

    def divide(self, fen, moves, depth):
        """{move: count} of the position after moves."""
        self.send(position_command(fen, moves))
        self.send("go perft %d" % depth)
        out = self.until(lambda l: l.startswith("Nodes searched"))
        return {l.split(":")[0]: int(l.split(":")[1]) for l in out
                if ":" in l and not l.startswith("Nodes") and l.split(":")[1].strip().isdigit()}

    def fen(self, fen, moves):
        self.send(position_command(fen, moves))
        self.send("d")
        return self.until(lambda l: l.startswith("Fen: "))[-1][5:]


def reported_time(line, last):
    """The "time" of an info line (the program's own count), else last."""
    if line.startswith("info") and " time " in line:
        words = line.split()
        try:
            return int(words[words.index("time") + 1])
        except (IndexError, ValueError):
            pass
    return last


class TimedProgram:
    """A program in its own process whose output lines carry the time they
    arrived: send() writes a line and returns the time it was written,
    wait_for() returns the first line that starts with a prefix, with its
    arrival time, and shows every line it passes to seen(), which keeps in
    own_time the last "time" an info line reported (the program's own count
    of milliseconds since its "go")."""

    def __init__(self, argv, cwd=None):
        self.p = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, cwd=cwd)
        self.own_time = None
        self.q = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.p.stdout:
            self.q.put((time.monotonic(), raw.decode("latin-1").rstrip("\n")))
        self.q.put((time.monotonic(), None))

    def send(self, line):
        self.p.stdin.write((line + "\n").encode())
        self.p.stdin.flush()
        return time.monotonic()

    def seen(self, line):
        self.own_time = reported_time(line, self.own_time)

    def wait_for(self, prefix, timeout=30):
        end = time.monotonic() + timeout
        while True:
            t, line = self.q.get(timeout=max(0.01, end - time.monotonic()))
            if line is None:
                raise RuntimeError("program ended")
            self.seen(line)
            if line.startswith(prefix):
                return t, line

    def waited_ms(self):
        """Milliseconds the process has so far spent ready to run but
        waiting for a processor (the kernel's run delay in
        /proc/PID/schedstat), or None where the kernel does not keep it.
        The difference over a search is the part of the program's own
        count of time that the scheduler, not the program, decided."""
        try:
            with open(f"/proc/{self.p.pid}/schedstat") as f:
                return int(f.read().split()[1]) / 1e6
        except (OSError, IndexError, ValueError):
            return None


class Engine(TimedProgram):
    """The engine program exe, run in the scratch folder workdir (created
    when missing), so that no parameter or settings file is picked up."""

    def __init__(self, exe, workdir):
        os.makedirs(workdir, exist_ok=True)
        super().__init__(command_for(exe), workdir)

    def quit(self):
        self.send("quit")
        return self.p.wait(10)
