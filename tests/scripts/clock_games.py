#!/usr/bin/env python3
"""Twenty short games of clocked UCI searches (tests/tools/clock_games.py),
and two whole games at 0.5 s + 0.005 s between two engine processes
(tests/tools/clock_match.py; bench/clock_match.py plays hundreds): the
engine must never lose on time or answer with an illegal move. Answers that
came more than 50 ms after the hard limit of the time budget are reported,
not failed: other tests load the machine while this one runs, and
bench/time_control.py measures them on a quiet one."""
import os, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from clock_games import SLACK_MS, load, play  # noqa: E402
from engine_session import script_args  # noqa: E402
from clock_match import match, openings  # noqa: E402
from transcript import command_for  # noqa: E402


def main():
    a, exe = script_args()
    if a.sanitize == "1":
        print("clocked games run against the release build only")
        return 0
    searches = play(exe)
    lost = [s for s in searches if s.lost]
    for s in searches:
        if s.overrun > SLACK_MS:
            print(f"overrun {s.overrun:.0f} ms: {s}")
    for s in lost:
        print(f"FAIL lost on time: {s}")
    print(f"{len(searches)} searches, largest overrun of the hard limit "
          f"{max(s.overrun for s in searches):.0f} ms ({load()})")
    book = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "openings", "openings.epd")
    games = match(command_for(exe), command_for(exe), openings(book, 2), 500, 5, max_plies=200,
                  cwd=os.path.dirname(exe))
    for g in games:
        print(f"game from {g.start}: {g.result} ({g.reason}) after {len(g.moves)} plies, "
              f"lowest clock left {g.lowest_left:.0f} ms")
        if g.forfeit:
            print(f"FAIL {g.reason}: {' '.join(g.moves[-6:])}")
    return 1 if lost or any(g.forfeit for g in games) else 0


if __name__ == "__main__":
    sys.exit(main())
