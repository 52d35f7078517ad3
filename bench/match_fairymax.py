#!/usr/bin/env python3
"""A match of the engine against Debian's fairymax through xboard (-noGUI
under xvfb-run), 40 games at 20 s + 0.2 s a game and side by default,
colours alternating. Prints the values the engine plays with, the score and
every game that ended by an illegal move, a crash or a loss on time
(bench/match_fairymax.sh runs it from the repository root).

The engine plays with the values.txt beside its program (the shipped file,
which `make` copies into build/) unless --values names another file, or
"builtin" for its built-in values: the file is put in the engine's working
folder, where it wins over every other."""
import argparse, os, shutil, sys, tempfile, time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "tools"))
sys.path.insert(0, os.path.join(ROOT, "tools"))
from built import require  # noqa: E402
from xboard_match import finished_games, start_match, stop, tally  # noqa: E402


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--engine", default=os.path.join(ROOT, "build", "velmordex_x64_popcnt"))
    ap.add_argument("--values", help="the engine's values.txt, or builtin (default: the one beside the engine)")
    ap.add_argument("--games", type=int, default=40)
    ap.add_argument("--tc", default="0:20")
    ap.add_argument("--inc", default="0.2")
    ap.add_argument("--keep", action="store_true", help="keep the PGN and logs")
    a = ap.parse_args()
    engine = os.path.abspath(a.engine)
    require("bench/match_fairymax.py", engine)
    values = a.values or os.path.join(os.path.dirname(engine), "values.txt")
    if values != "builtin":
        require("bench/match_fairymax.py", values, hint=", or give --values")
    work = tempfile.mkdtemp(prefix="vmx_match_")
    keep = a.keep
    proc = None
    try:
        if values == "builtin":
            # An empty file: the built-in values, not the file beside the program.
            open(os.path.join(work, "values.txt"), "w").close()
        else:
            shutil.copy(values, os.path.join(work, "values.txt"))
        print(f"values: {'built-in' if values == 'builtin' else os.path.abspath(values)}", flush=True)
        t0 = time.monotonic()
        proc, pgn = start_match(work, engine, a.games, a.tc, a.inc, 200)
        while proc.poll() is None and len(finished_games(pgn)) < a.games:
            time.sleep(2)
        stop(proc)
        wins, draws, losses, forfeits = tally(finished_games(pgn))
        bad = len(forfeits)
        for number, result, why, _ in forfeits:
            print(f"game {number}: {result} {{{why}}}")
        n = wins + losses + draws
        print(f"{n} games in {time.monotonic() - t0:.0f} s: +{wins} -{losses} ={draws} "
              f"(score {wins + draws / 2:.1f}/{n}); {bad} ended by an illegal move, a crash or time")
        keep = keep or bad
        if keep:
            print(f"games in {pgn}")
    finally:
        # Also when the runner is stopped: the match ends first (xboard and
        # the engines write in the folder), then its folder goes.
        if proc is not None:
            stop(proc)
        if not keep:
            shutil.rmtree(work, ignore_errors=True)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
