#!/usr/bin/env python3
"""Twenty short games of clocked UCI searches (tests/tools/clock_games.py):
the engine must never lose on time. Answers that came more than 50 ms after
the hard limit of the time budget are reported, not failed: other tests load
the machine while this one runs, and bench/time_control.py measures them on
a quiet one."""
import os, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from clock_games import SLACK_MS, load, play  # noqa: E402
from engine_session import script_args  # noqa: E402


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
    return 1 if lost else 0


if __name__ == "__main__":
    sys.exit(main())
