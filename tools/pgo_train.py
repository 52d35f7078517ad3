#!/usr/bin/env python3
"""Training run of the profile-guided build: an instrumented program plays a
fixed, short workload in a scratch folder (built-in values, no book, no
settings file) and writes its counts when it quits.

  tools/pgo_train.py --profile-dir DIR PROGRAM

DIR is the folder the program was compiled to write its counts to; the
counts of an earlier run are removed first, since the program would add its
own to them. The workload is what the programs spend their time on:
fixed-depth searches of bench/positions.epd, endgame searches with the
repository's Syzygy tables, perft, and one evaluation of every position of
the evaluation corpus. Every step has a depth or a size, never a clock, and
the start-up loops run on one thread, so the program does the same work on
every run.

A training run that fails or hangs is reported and the build goes on: the
programs then lack (part of) a profile, which makes them slower, never
different.
"""
import argparse
import glob
import os
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "tools"))
from run_program import command_for  # noqa: E402

SEARCH_DEPTH = 8
# The 32-bit program runs under an emulator on kernels without 32-bit
# support, several times slower: it searches less deep there.
SEARCH_DEPTH_EMULATED = 6
ENDGAME_DEPTH = 14
PERFT = [("startpos", 5), ("fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4)]
# Endgames the tables answer: four men at the root, five men inside the
# search after a capture.
ENDGAMES = [
    "8/8/8/3k4/8/3KP3/8/8 w - - 0 1",
    "8/2K5/8/8/8/8/3p4/1k2N3 b - - 0 1",
    "8/8/4k3/3p4/2KR4/8/3r4/8 w - - 0 1",
    "4k3/5p2/8/8/8/8/1P4P1/4K3 w - - 0 1",
]
# A run takes seconds; this only ends a program that stopped answering.
TIMEOUT_SECONDS = 600


class Session:
    """One program, driven line by line through its standard input."""

    def __init__(self, argv, workdir, env):
        self.p = subprocess.Popen(argv, cwd=workdir, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True, bufsize=1)

    def ask(self, lines, prefix):
        """Sends lines, then reads output up to the first line starting with
        prefix (a command sent during a search would stop it)."""
        for line in lines:
            self.p.stdin.write(line + "\n")
        self.p.stdin.flush()
        for line in self.p.stdout:
            if line.startswith(prefix):
                return
        raise RuntimeError("the program ended before answering %r" % prefix)

    def quit(self):
        """Ends the program the normal way, which writes the counts."""
        self.p.stdin.write("quit\n")
        self.p.stdin.close()
        self.p.stdout.read()
        if self.p.wait() != 0:
            raise RuntimeError("the program exited with status %d" % self.p.returncode)

    def kill(self):
        self.p.kill()


def positions():
    with open(os.path.join(ROOT, "bench", "positions.epd")) as f:
        return [line.strip() for line in f if line.strip()]


def workload(s, depth):
    """The fixed list of commands, each waited for."""
    s.ask(["uci", "setoption name OwnBook value false"], "uciok")
    for fen in positions():
        s.ask(["position fen " + fen, "go depth %d" % depth], "bestmove")
    s.ask(["setoption name SyzygyPath value " + os.path.join(ROOT, "tests", "data", "syzygy"), "isready"], "readyok")
    for fen in ENDGAMES:
        s.ask(["ucinewgame", "position fen " + fen, "go depth %d" % ENDGAME_DEPTH], "bestmove")
    for setup, d in PERFT:
        s.ask(["position " + setup, "perft %d" % d], "total moves")
    s.ask(["epdevl " + os.path.join(ROOT, "tests", "data", "eval_corpus.fen"), "isready"], "readyok")
    s.quit()


def train(program, profile_dir):
    """Runs the workload once; returns an error text, or None."""
    for old in glob.glob(os.path.join(profile_dir, "*.gcda")):
        os.remove(old)
    argv = command_for(program)
    depth = SEARCH_DEPTH if argv[0] == program else SEARCH_DEPTH_EMULATED
    env = dict(os.environ, OMP_NUM_THREADS="1")
    with tempfile.TemporaryDirectory(prefix="vmx_pgo_") as workdir:
        s = Session(argv, workdir, env)
        timer = threading.Timer(TIMEOUT_SECONDS, s.kill)
        timer.start()
        try:
            workload(s, depth)
        except (RuntimeError, OSError) as e:
            s.kill()
            return str(e)
        finally:
            timer.cancel()
    return None


def main():
    ap = argparse.ArgumentParser(description="Training run of one instrumented program.")
    ap.add_argument("--profile-dir", required=True, help="folder the program writes its counts to")
    ap.add_argument("program")
    args = ap.parse_args()
    program = os.path.abspath(args.program)
    error = train(program, args.profile_dir)
    if error:
        print("warning: training run of %s failed (%s): its library is built without a complete profile"
              % (os.path.basename(program), error), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
