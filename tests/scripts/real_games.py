#!/usr/bin/env python3
"""Real games through real clients: Debian's xboard in its -noGUI match mode
(under xvfb-run) plays the engine against Debian's fairymax, once with the
engine speaking the xboard protocol and once as a UCI engine through
polyglot (xboard's -fUCI). Every game must end by mate, a draw rule,
resignation or adjudication: never by an illegal move, a crash, a stall or a
loss on time. Both engines ponder ("hard"): the engine's xboard pondering and
polyglot's "go ponder" are played for real. The two matches run side by
side; each plays two short games."""
import os, shutil, sys, tempfile, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from engine_session import script_args  # noqa: E402
from xboard_match import BAD, finished_games, start_match, stop  # noqa: E402

GAMES = 2
TIMEOUT = 300


def find(name):
    for d in os.environ.get("PATH", "").split(os.pathsep) + ["/usr/games", "/usr/bin"]:
        p = os.path.join(d, name)
        if os.access(p, os.X_OK):
            return p
    return None


def main():
    a, engine = script_args()
    if a.sanitize == "1":
        print("real games run against the release build only")
        return 0
    xboard, fairymax = find("xboard"), find("fairymax")
    if not (xboard and fairymax and find("polyglot") and find("xvfb-run")):
        print("FAIL: xboard, fairymax, polyglot and xvfb-run are needed (make test-deps)")
        return 1
    matches = {}
    for label, uci in (("xboard", False), ("uci", True)):
        work = tempfile.mkdtemp(prefix=f"vmx_games_{label}_")
        matches[label] = (work,) + start_match(work, engine, GAMES, "0:08", "0.1", 160, uci, xboard, fairymax,
                                               ponder=True)
    deadline = time.monotonic() + TIMEOUT
    done = {}
    while len(done) < len(matches) and time.monotonic() < deadline:
        for label, (work, proc, pgn) in matches.items():
            if label not in done and (len(finished_games(pgn)) >= GAMES or proc.poll() is not None):
                done[label] = True
        time.sleep(1)
    failures = 0
    for label, (work, proc, pgn) in matches.items():
        stop(proc)
        games = finished_games(pgn)
        if len(games) < GAMES:
            failures += 1
            print(f"FAIL {label}: {len(games)} of {GAMES} games finished")
            log = os.path.join(work, "xboard.log")
            print(open(log, encoding="latin-1").read()[-2000:] if os.path.exists(log) else "(no log)")
        for _, result, why in games:
            ok = not BAD.search(why)
            failures += 0 if ok else 1
            print(f"{'ok  ' if ok else 'FAIL'} {label}: {result} {{{why}}}")
        if not failures:
            shutil.rmtree(work, ignore_errors=True)
        else:
            print(f"games kept in {work}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
