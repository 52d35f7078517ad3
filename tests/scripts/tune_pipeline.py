#!/usr/bin/env python3
"""The values.txt fit pipeline (tools/tuning/run.py) end to end on a
handful of games: every stage leaves its result, the fitted file holds as
many numbers as the shipped one, the A/B prints its score, and a second run
finds every stage done. The stages outside the default go the same way: the
prune statistics complete the fitted file and change nothing else in it, and
the older fit to game results plays its games, turns them into training
lines and fits them. The sanitizer build has no generator or tuner: nothing
to check there."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from engine_session import report, script_args  # noqa: E402

RUN = os.path.join(ROOT, "tools", "tuning", "run.py")


# Lines of the prune statistics in a parameter file (1-based, inclusive).
PRUNE_LINES = (39578, 137881)


def numbers(path):
    count = 0
    for line in open(path):
        count += len(line.split("#")[0].split())
    return count


def other_stages(cmd, data, failures):
    """The prune statistics and the fit to game results, each on a few
    games (the tuner holds out every tenth game: ten at least), then once
    more: nothing is played or fitted again."""
    extra = ["--stages", "prune,games,gamefit", "--prune-games", "2", "--prune-nodes", "3000",
             "--game-chunks", "1", "--game-size", "10", "--game-nodes", "500", "--game-depth", "2",
             "--game-jacobian", "300", "--game-min-touches", "1"]
    r = subprocess.run(cmd + extra, capture_output=True, text=True, timeout=600)
    if r.returncode != 0:
        return failures.append(f"prune, games, gamefit: exit {r.returncode}: {(r.stdout + r.stderr)[-400:]}")
    fitted = open(os.path.join(data, "values-fitted.txt")).read().split()
    pruned = open(os.path.join(data, "values-pruned.txt")).read().split()
    first, last = PRUNE_LINES
    if len(pruned) != len(fitted) or pruned[:first - 1] != fitted[:first - 1] or pruned[last:] != fitted[last:]:
        failures.append("values-pruned.txt differs from the fitted file outside the prune statistics")
    elif not any(int(n) for n in pruned[first - 1:last]):
        failures.append("values-pruned.txt holds no prune statistics")
    chunks = sorted(os.listdir(os.path.join(data, "games")))
    csv = os.path.join(data, "games", "games-0001.csv")
    if chunks != ["games-0001.csv", "games-0001.pgn"] or not os.path.getsize(csv):
        failures.append(f"games: {chunks}, training lines {os.path.exists(csv) and os.path.getsize(csv)} bytes")
    games = os.path.join(data, "values-games.txt")
    if not os.path.exists(games) or numbers(games) != len(fitted):
        failures.append("gamefit wrote no complete values-games.txt")
    r = subprocess.run(cmd + extra, capture_output=True, text=True, timeout=120)
    redone = [l for l in r.stdout.splitlines() if "/tune " in l or " gather " in l or "games-0002" in l]
    if r.returncode != 0 or redone or len(os.listdir(os.path.join(data, "games"))) != 2:
        failures.append(f"the second run of prune, games, gamefit redid work: {r.stdout[-300:]}")


def main():
    a, _ = script_args()
    build = os.path.abspath(a.bindir)
    if not os.path.exists(os.path.join(build, "gen_positions")):
        print("no generator in this build: nothing to check")
        return 0
    failures = []
    with tempfile.TemporaryDirectory() as data:
        cmd = [sys.executable, RUN, data, "--build", build, "--workers", "1", "--chunks", "1", "--games", "4",
               "--peer-share", "0",
               "--jacobian", "300", "--rounds", "1", "--min-touches", "1", "--ab-pairs", "1", "--ab-nodes", "500"]
        r = subprocess.run(cmd, capture_output=True, text=True, timeout=600)
        out = r.stdout + r.stderr
        if r.returncode != 0:
            failures.append(f"exit {r.returncode}: {out[-400:]}")
        for name in ("unique.txt", "train.csv", "values-fitted.txt"):
            if not os.path.exists(os.path.join(data, name)):
                failures.append(f"no {name}")
        fitted = os.path.join(data, "values-fitted.txt")
        if os.path.exists(fitted) and numbers(fitted) != numbers(os.path.join(ROOT, "values.txt")):
            failures.append(f"fitted file holds {numbers(fitted)} numbers")
        if "2 games" not in out:
            failures.append("the A/B printed no score of its 2 games")
        # Again, without the A/B (which always plays): every stage finds its
        # result. The fit is taken as interrupted after its last round: the
        # tuner must not play more rounds than asked.
        os.remove(os.path.join(data, "fit.done"))
        r = subprocess.run(cmd[:-6] + ["--stages", "gen,merge,label,train,fit"], capture_output=True,
                           text=True, timeout=120)
        redone = [l for l in r.stdout.splitlines() if "gen:" in l or "merge:" in l or "/tune " in l or
                  ("label:" in l and "0 to do" not in l and "positions in" in l)]
        if r.returncode != 0 or redone:
            failures.append(f"the second run redid a stage: {r.stdout[-300:]}")
        if not failures:
            other_stages(cmd[:-6], data, failures)
    return report("tune pipeline", failures)


if __name__ == "__main__":
    sys.exit(main())
