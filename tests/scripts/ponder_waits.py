#!/usr/bin/env python3
"""Waiting and the end of input. A ponder search or a UCI "go ponder"/"go
infinite" that has ended by itself waits for the next line asleep: over 3
seconds of such a wait the engine may use at most 0.1 CPU-seconds. When its
input ends, the engine ends in every state (searching without a limit,
pondering, waiting, analysing, playing "demo") instead of searching on as an orphan; a timed
search still answers first. The exit times are printed; the limit checked is
only a hang guard."""
import os, shutil, subprocess, sys, threading, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from engine_session import script_args  # noqa: E402
from transcript import command_for  # noqa: E402

MATE_IN_ONE = "position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1"
CLOCK = ["level 0 1 0", "time 6000"]

# (name, input lines, output line prefix to await before the wait starts)
WAITS = [
    ("xboard ponder search ended at its depth", ["xboard", "new", "sd 2", "hard", "e2e4"], "Hint: "),
    ("xboard search for a ponder move ended by a mate",
     ["xboard", "new", "hard", "force", "loadfen 8/8/8/8/8/6k1/4r3/5K2 b - - 9 69"] + CLOCK + ["go"], "move "),
    ("console ponder search ended at its depth", ["sd 2", "e2e4"], "Hint: "),
    ("uci go ponder after a mate", ["uci", MATE_IN_ONE, "go ponder wtime 60000 btime 60000"], "info depth 3 "),
    ("uci go infinite after a mate", ["uci", MATE_IN_ONE, "go infinite"], "info depth 3 "),
]

# (name, input lines, output line prefix to await before the input ends,
#  output line prefix that must come before the end)
ENDS = [
    ("console go without a limit", ["go"], None, None),
    ("uci go without a limit", ["uci", "position startpos", "go"], None, None),
    ("xboard move without a clock", ["xboard", "hard", "e2e4"], None, None),
    ("xboard ponder search", ["xboard", "new", "hard"] + CLOCK + ["e2e4"], "Hint: ", None),
    ("xboard ponder wait", ["xboard", "new", "sd 2", "hard", "e2e4"], "Hint: ", None),
    ("console ponder search", ["st 1", "time 100000", "e2e4"], "Hint: ", None),
    ("uci go ponder", ["uci", "position startpos", "go ponder wtime 60000 btime 60000"], None, None),
    ("uci go infinite", ["uci", "position startpos", "go infinite"], None, None),
    ("uci go infinite after a mate", ["uci", MATE_IN_ONE, "go infinite"], "info depth 3 ", None),
    ("xboard analyze", ["xboard", "analyze"], None, None),
    ("console demo at a depth", ["sd 6", "demo"], None, None),
    ("uci timed search answers first", ["uci", "position startpos", "go wtime 600000 btime 600000"], None,
     "bestmove "),
]


class Engine:
    def __init__(self, exe, workdir):
        self.p = subprocess.Popen(command_for(exe), cwd=workdir, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE)
        self.lines = []
        self.cond = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()
        self.err = b""
        threading.Thread(target=self._read_err, daemon=True).start()

    def _read(self):
        for raw in self.p.stdout:
            with self.cond:
                self.lines.append(raw.decode("latin-1").rstrip("\n"))
                self.cond.notify_all()

    def _read_err(self):
        self.err = self.p.stderr.read()

    def send(self, lines):
        for line in lines:
            self.p.stdin.write((line + "\n").encode())
        self.p.stdin.flush()

    def await_prefix(self, prefix, timeout):
        end = time.monotonic() + timeout
        with self.cond:
            while not any(l.startswith(prefix) for l in self.lines):
                if time.monotonic() > end or self.p.poll() is not None:
                    return False
                self.cond.wait(0.1)
        return True

    def cpu_seconds(self):
        fields = open(f"/proc/{self.p.pid}/stat").read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def kill(self):
        if self.p.poll() is None:
            self.p.kill()
        self.p.wait()


def started(exe, workdir, name, lines, prefix, guard, settle):
    """The engine after the input lines, settle seconds after it has written
    a line starting with prefix (after the lines when prefix is None); None,
    with the failure printed, when no such line comes within guard seconds."""
    e = Engine(exe, workdir)
    e.send(lines)
    if prefix and not e.await_prefix(prefix, guard):
        print(f"FAIL {name}: no line starting {prefix!r}")
        e.kill()
        return None
    time.sleep(settle)
    return e


def main():
    a, exe = script_args()
    guard = 30 if a.sanitize == "1" else 10
    workdir = os.path.join(os.path.dirname(exe), "testwork", "ponder_waits")
    os.makedirs(workdir, exist_ok=True)
    # "demo" plays the positions of the working directory's openings.epd.
    shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "openings", "openings.epd"),
                os.path.join(workdir, "openings.epd"))
    failures = 0
    for name, lines, prefix in WAITS:
        e = started(exe, workdir, name, lines, prefix, guard, 0.5)
        if e is None:
            failures += 1
            continue
        c0 = e.cpu_seconds()
        time.sleep(3)
        used = e.cpu_seconds() - c0
        ok = used < 0.1
        failures += 0 if ok else 1
        print(f"{'ok  ' if ok else 'FAIL'} {name}: {used:.2f} CPU-seconds in 3 s of waiting")
        e.send(["quit"])
        e.p.stdin.close()
        e.p.wait(guard)
    for name, lines, prefix, before_end in ENDS:
        e = started(exe, workdir, name, lines, prefix, guard, 0.3)
        if e is None:
            failures += 1
            continue
        t0 = time.monotonic()
        e.p.stdin.close()
        try:
            code = e.p.wait(guard)
        except subprocess.TimeoutExpired:
            code = None
            e.kill()
        took = time.monotonic() - t0
        time.sleep(0.1)
        problems = []
        if code != 0:
            problems.append(f"exit code {code}" if code is not None else f"still running after {guard} s")
        if before_end and not any(l.startswith(before_end) for l in e.lines):
            problems.append(f"no line starting {before_end!r}")
        if b"AddressSanitizer" in e.err or b"runtime error" in e.err:
            problems.append("sanitizer report")
        failures += 1 if problems else 0
        print(f"{'FAIL' if problems else 'ok  '} {name}: ended {took:.2f} s after its input "
              + "; ".join(problems))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
