#!/usr/bin/env python3
"""The engine on clocks, judged by what it controls. Twenty short games of
clocked UCI searches (tests/tools/clock_games.py) and two whole games at
0.5 s + 0.005 s between two engine processes (tests/tools/clock_match.py):
every "go" must get an answer, a legal move, and the final info line with
the engine's own count of the time; that count, less the time the engine
waited for a processor, must stay within the hard limit of its budget (plus
a small slack) and within its clock, and is what the clocks are charged.

The wall time from "go" to "bestmove" is printed, not judged: on a machine
whose cores are all busy it holds the scheduler's delays and the harness's
own, which no engine controls. bench/clock_match.py plays hundreds of games
on real wall clocks and counts the losses on time there; bench/time_control.py
judges the wall times of these searches on a quiet machine."""
import os, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from clock_games import load, play  # noqa: E402
from engine_session import script_args  # noqa: E402
from clock_match import match, openings  # noqa: E402
from transcript import command_for  # noqa: E402


def main():
    a, exe = script_args()
    if a.sanitize == "1":
        print("clocked games run against the release build only")
        return 0
    before = load()
    work = os.path.join(os.path.dirname(exe), "testwork", "clock_games")
    searches = play(exe, work)
    failed = False
    for s in searches:
        for fault in s.faults():
            print(f"FAIL {fault}: {s}")
            failed = True
    answered = [s for s in searches if s.own is not None]
    if answered:
        worst = max(answered, key=lambda s: s.overrun)
        slowest = max(answered, key=lambda s: s.wall_overrun)
        print(f"{len(searches)} searches; past the hard limit by the engine's own clock less its waits at most "
              f"{worst.overrun:.0f} ms ({worst}); by the wall clock at most {slowest.wall_overrun:.0f} ms "
              f"({slowest})")
    if searches and searches[0].waited is None:
        print("this kernel keeps no run delay (/proc/PID/schedstat): the engine's own count is judged whole")
    book = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "openings", "openings.epd")
    games = match(command_for(exe), command_for(exe), openings(book, 2), 500, 5, max_plies=200,
                  cwd=work, charge="engine")
    for g in games:
        print(f"game from {g.start}: {g.result} ({g.reason}) after {len(g.moves)} plies, "
              f"lowest clock left {g.lowest_left:.0f} ms by the engine's own count less its waits")
        if g.forfeit:
            print(f"FAIL {g.reason} ({g.detail}): {' '.join(g.moves[-6:])}")
            failed = True
        for fault in g.faults:
            print(f"FAIL {fault}")
            failed = True
    print(f"{before} before, {load()} after")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
