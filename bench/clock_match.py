#!/usr/bin/env python3
"""Short-clock match: games between two engine processes on real clocks
(tests/tools/clock_match.py), by default 100 games at 1 s + 0.01 s and 100
at 0.5 s + 0.005 s between two copies of the popcnt program. Prints for each
time control the results, the games lost on time (or by an illegal move or
no answer) and the lowest clock left when a move arrived; fails on any
forfeit. The engine plays with its built-in values. These are real clocks:
a loaded machine delays answers and costs games on time, so the load
average is printed before and after each time control. Wall time: about ten
minutes with the defaults.

  bench/clock_match.py [--bindir build] [--games 100] [--controls 1000+10,500+5]
                       [--workers 2] [--opponent PROGRAM] [--option-a 'setoption ...']
"""
import argparse, os, shutil, sys, tempfile, threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "tools"))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from built import require  # noqa: E402
from clock_games import load  # noqa: E402
from clock_match import match, openings, score  # noqa: E402
from transcript import command_for  # noqa: E402


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bindir", default="build")
    ap.add_argument("--program", default="velmordex_x64_popcnt")
    ap.add_argument("--games", type=int, default=100)
    ap.add_argument("--controls", default="1000+10,500+5", help="clock+increment in ms, comma separated")
    ap.add_argument("--workers", type=int, default=2, help="matches played side by side")
    ap.add_argument("--max-plies", type=int, default=400)
    ap.add_argument("--opponent", help="the second program (default: the same engine)")
    ap.add_argument("--option-a", action="append", default=[], help="a UCI line for the first program")
    ap.add_argument("--option-b", action="append", default=[], help="a UCI line for the second program")
    a = ap.parse_args()
    exe = os.path.abspath(os.path.join(a.bindir, a.program))
    require("bench/clock_match.py", exe)
    argv_a = command_for(exe)
    argv_b = [a.opponent] if a.opponent else argv_a
    book = os.path.join(HERE, "..", "tests", "data", "openings", "openings.epd")
    # A scratch folder, and the program started through its link in
    # build/bare/, a folder without values.txt: the engine plays with its
    # built-in values.
    work = tempfile.mkdtemp(prefix="vmx_clock_match_")
    print(f"values: built-in ({a.program}" + (f"; {a.opponent} as it starts)" if a.opponent else " on both sides)"),
          flush=True)
    failed = False
    for control in a.controls.split(","):
        clock_ms, inc_ms = (int(x) for x in control.split("+"))
        before = load()
        starts = openings(book, a.games)
        games, lock = [], threading.Lock()

        def worker(part):
            got = match(argv_a, argv_b, part, clock_ms, inc_ms, a.max_plies, cwd=work,
                        options_a=a.option_a, options_b=a.option_b)
            with lock:
                games.extend(got)

        threads = [threading.Thread(target=worker, args=(starts[w::a.workers],)) for w in range(a.workers)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        forfeits = [g for g in games if g.forfeit]
        low = min(games, key=lambda g: g.lowest_left)
        reasons = {}
        for g in games:
            reasons[g.reason] = reasons.get(g.reason, 0) + 1
        plies = sum(len(g.moves) for g in games)
        print(f"{clock_ms} ms + {inc_ms} ms: {len(games)} games, {plies} plies, first program "
              f"{score(games):.1f} points; endings {dict(sorted(reasons.items()))}")
        ms = [sum(g.used[k] for g in games) / max(1, sum(g.answers[k] for g in games)) for k in (0, 1)]
        print(f"  mean time per move: program a {ms[0]:.1f} ms, program b {ms[1]:.1f} ms")
        print(f"  lowest clock left by a move in time {min(g.lowest_in_time for g in games):.1f} ms")
        print(f"  forfeits {len(forfeits)}; lowest clock left {low.lowest_left:.1f} ms "
              f"(program {'ab'[low.lowest_mover]}, game from {low.start}, {len(low.moves)} plies)")
        for g in forfeits:
            print(f"  FORFEIT {g.reason} ({g.detail}): game from {g.start} after {len(g.moves)} plies: "
                  f"{' '.join(g.moves[-6:])}")
        print(f"  {before} before, {load()} after")
        failed = failed or bool(forfeits)
    shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
