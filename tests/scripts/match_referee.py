#!/usr/bin/env python3
"""The match referee (tests/tools/clock_match.py) that bench/strength.py
plays its games with: how a move is taken off the clock, which options each
program is set to, and how a game ends when a program is too slow, dies or
shuffles its knights. The games are played by a small fake UCI program, so
no engine's strength or speed enters."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from clock_match import FAIR_SETTINGS, charge_clock, match  # noqa: E402
from engine_session import find_stockfish, script_args  # noqa: E402

# A UCI program that declares Hash, OwnBook and Ponder (no Threads), writes
# every line it gets to its log and, from the start position, shuffles a
# knight out and back (a draw by repetition). "slow" makes each move take
# 0.3 s, "crash" ends the program at its first "go".
FAKE = r'''
import sys, time
log, mode = open(sys.argv[1], "w"), sys.argv[2]
plies = 0
for line in sys.stdin:
    line = line.strip()
    log.write(line + "\n"); log.flush()
    if line == "uci":
        for o in ("Hash type spin default 1 min 1 max 64", "OwnBook type check default true",
                  "Ponder type check default true"):
            print("option name " + o)
        print("uciok", flush=True)
    elif line == "isready":
        print("readyok", flush=True)
    elif line.startswith("position"):
        plies = len(line.split(" moves ")[1].split()) if " moves " in line else 0
    elif line.startswith("go"):
        if mode == "crash":
            sys.exit(3)
        if mode == "slow":
            time.sleep(0.3)
        print("bestmove " + ["g1f3", "g8f6", "f3g1", "f6g8"][plies % 4], flush=True)
    elif line == "quit":
        break
'''

START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"


def check_charges():
    """(clock, used, increment, margin) -> (flagged, next clock)."""
    cases = [
        ((1000, 400, 100, 0), (False, 700)),
        ((1000, 1000, 100, 0), (False, 100)),     # exactly used up: still in time
        ((1000, 1001, 100, 0), (True, None)),     # 1 ms over with no margin loses
        ((1000, 1040, 100, 50), (False, 100)),    # over within the margin: the clock restarts at 0
        ((1000, 1051, 100, 50), (True, None)),
        ((50, 0, 0, 0), (False, 50)),
    ]
    bad = []
    for (clock, used, inc, margin), want in cases:
        _, flagged, after = charge_clock(clock, used, inc, margin)
        if (flagged, after) != want:
            bad.append(f"charge_clock{(clock, used, inc, margin)} gave {(flagged, after)}, expected {want}")
    return bad


def check_games(work):
    """Each case: the first program's mode and the margin against the
    ending; the second program always plays at once."""
    fake = os.path.join(work, "fake_uci.py")
    with open(fake, "w") as f:
        f.write(FAKE)
    cases = [
        ("fast", 0, "1/2-1/2", "repetition"),
        ("slow", 0, "0-1", "time"),              # 0.3 s on a 0.25 s clock
        ("slow", 10000, "1/2-1/2", "repetition"),  # inside a 10 s margin
        ("crash", 0, "0-1", "no answer"),
    ]
    bad = []
    for mode, margin, result, reason in cases:
        logs = [os.path.join(work, f"{mode}_{margin}_{k}.log") for k in "ab"]
        games = match([sys.executable, fake, logs[0], mode], [sys.executable, fake, logs[1], "fast"],
                      [START], 250, 100, max_plies=40, cwd=work, settings=FAIR_SETTINGS, margin_ms=margin)
        g = games[0]
        if (g.result, g.reason) != (result, reason):
            bad.append(f"{mode} with margin {margin}: {g.result} {g.reason} ({g.detail}), expected {result} {reason}")
        lines = open(logs[1]).read().splitlines()
        options = [l for l in lines if l.startswith("setoption")]
        want = ["setoption name Hash value 16", "setoption name OwnBook value false",
                "setoption name Ponder value false"]
        if options != want:
            bad.append(f"{mode}: the options sent were {options}, expected {want} (Threads is not declared)")
        gos = [l for l in lines if l.startswith("go ")]
        if gos and not gos[0].startswith("go wtime "):
            bad.append(f"{mode}: the second program's first go was {gos[0]!r}")
        # Black's first go: White's clock less what White's move was charged, Black's untouched.
        if mode == "fast" and gos:
            words = gos[0].split()
            wtime, btime = int(words[words.index("wtime") + 1]), int(words[words.index("btime") + 1])
            if btime != 250 or not 100 <= wtime <= 350 or words[words.index("winc") + 1] != "100":
                bad.append(f"{mode}: Black's first go was {gos[0]!r}")
    return bad


def main():
    a, _ = script_args()
    if a.sanitize == "1":
        print("the referee does not depend on the build: checked with the release build only")
        return 0
    bad = check_charges()
    if find_stockfish() is None:
        print("stockfish (the rules oracle) is not installed: the games are not played")
    else:
        with tempfile.TemporaryDirectory(prefix="vmx_referee_") as work:
            bad += check_games(work)
    for b in bad:
        print("FAIL", b)
    print("referee checks:", "failed" if bad else "passed")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
