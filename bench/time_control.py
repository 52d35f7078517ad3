#!/usr/bin/env python3
"""Time control benchmark: twenty short games' worth of clocked UCI searches
(tests/tools/clock_games.py). Prints how far each answer came after the hard
limit of the time budget, and fails when one came more than 50 ms after it
or a clock ran out. Wall time: run it on a quiet machine (the load average
is printed with the figures)."""
import os, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "tools"))
from clock_games import SLACK_MS, load, play  # noqa: E402
from engine_session import script_args  # noqa: E402


def main():
    a, exe = script_args()
    if a.sanitize == "1":
        print("timing is measured with the release build only")
        return 0
    before = load()
    searches = play(exe)
    late = [s for s in searches if s.overrun > SLACK_MS]
    lost = [s for s in searches if s.lost]
    for s in late:
        print(f"FAIL {s}")
    for s in lost:
        print(f"FAIL lost on time: {s}")
    worst = max(s.overrun for s in searches)
    print(f"{len(searches)} searches, largest overrun of the hard limit {worst:.0f} ms, "
          f"{len(late)} beyond {SLACK_MS} ms; {before} before, {load()} after")
    return 1 if late or lost else 0


if __name__ == "__main__":
    sys.exit(main())
