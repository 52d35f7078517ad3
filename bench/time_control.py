#!/usr/bin/env python3
"""Time control benchmark: twenty short games' worth of clocked UCI searches
(tests/tools/clock_games.py). Prints how far each answer came after the hard
limit of the time budget by the wall clock (from writing "go" to reading
"bestmove"), and fails when one came more than 50 ms after it, when a wall
time exceeded the mover's clock, or when the engine's own count failed the
test's checks. Wall time: run it on a quiet machine (the load average is
printed with the figures)."""
import os, shutil, sys, tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "tools"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from built import require  # noqa: E402
from clock_games import SLACK_MS, load, play  # noqa: E402
from engine_session import script_args  # noqa: E402


def main():
    a, exe = script_args(description=__doc__)
    if a.sanitize == "1":
        print("timing is measured with the release build only")
        return 0
    require("bench/time_control.py", exe)
    # Started through its link in build/bare/, a folder without values.txt,
    # in a scratch folder: the engine searches with its built-in values.
    print("values: built-in", flush=True)
    before = load()
    work = tempfile.mkdtemp(prefix="vmx_time_control_")
    searches = play(exe, work)
    shutil.rmtree(work, ignore_errors=True)
    answered = [s for s in searches if s.wall is not None]
    late = [s for s in answered if s.wall_overrun > SLACK_MS]
    lost = [s for s in answered if s.wall > s.clock]
    faults = [(f, s) for s in searches for f in s.faults()]
    for s in late:
        print(f"FAIL {s.wall_overrun:.0f} ms late: {s}")
    for s in lost:
        print(f"FAIL lost on time: {s}")
    for f, s in faults:
        print(f"FAIL {f}: {s}")
    worst = max(s.wall_overrun for s in answered) if answered else 0
    print(f"{len(searches)} searches, largest overrun of the hard limit {worst:.0f} ms, "
          f"{len(late)} beyond {SLACK_MS} ms; {before} before, {load()} after")
    return 1 if late or lost or faults else 0


if __name__ == "__main__":
    sys.exit(main())
