#!/usr/bin/env python3
"""Strength of a parameter file: the engine started with VALUES (a
values.txt) against the engine without one, or against a Debian engine,
from the opening set, each opening played with both colours, at a fixed
node count (or depth for toga2) per move. Prints the score, the Elo
difference and its 95% interval.

  bench/values_match.py VALUES [--opponent velmordex|stockfish|glaurung|toga2]
                        [--pairs 50] [--cores 3] [--nodes 20000] [--base FILE]

With --base FILE the engine opponent plays with FILE instead of its built-in
values (an A/B match of two parameter files).
"""
import argparse
import math
import os
import random
import shutil
import sys
import tempfile
import threading

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools", "tuning"))
sys.path.insert(0, os.path.join(ROOT, "tools"))
from built import require  # noqa: E402
import gen_games  # noqa: E402


def elo(score):
    score = min(max(score, 1e-6), 1 - 1e-6)
    return -400 * math.log10(1 / score - 1)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("values", help="the values.txt to measure")
    ap.add_argument("--opponent", default="velmordex", help="velmordex = the engine without the file")
    ap.add_argument("--pairs", type=int, default=50, help="openings, each played with both colours")
    ap.add_argument("--cores", type=int, default=3, help="games at a time")
    ap.add_argument("--nodes", type=int, default=20000, help="nodes a move (the engine, stockfish, glaurung)")
    ap.add_argument("--depth", type=int, default=6, help="depth a move of toga2")
    ap.add_argument("--stockfish-skill", type=int, default=3, help="stockfish's Skill Level as the opponent")
    ap.add_argument("--engine", default=os.path.join(ROOT, "build", "velmordex_x64_popcnt"),
                    help="the engine's program (default build/velmordex_x64_popcnt)")
    ap.add_argument("--random-plies", type=int, default=2, help="at most this many random plies after the opening")
    ap.add_argument("--base", help="parameter file of the engine opponent (default: its built-in values)")
    ap.add_argument("--seed", type=int, default=1, help="the random plies of each opening")
    ap.add_argument("--openings", default=os.path.join(ROOT, "tests", "data", "openings", "openings.epd"),
                    help="start positions (EPD; default the repository's opening set)")
    args = ap.parse_args()

    require("bench/values_match.py", args.engine)
    if not os.path.isfile(args.values):
        sys.exit(f"{args.values}: no such parameter file")
    if args.base and not os.path.isfile(args.base):
        sys.exit(f"{args.base}: no such parameter file")
    specs = gen_games.player_specs(args)
    if args.opponent not in specs:
        sys.exit(f"no {args.opponent}")
    openings = [" ".join(l.split()[:4]) + " 0 1" for l in open(args.openings) if l.strip()]
    with_file = tempfile.mkdtemp(prefix="vmx_with_")
    shutil.copy(args.values, os.path.join(with_file, "values.txt"))

    lock = threading.Lock()
    todo = list(range(args.pairs))
    tally = {"w": 0, "d": 0, "l": 0}

    def worker(index):
        without = tempfile.mkdtemp(prefix="vmx_without_")
        if args.base and args.opponent == "velmordex":
            shutil.copy(args.base, os.path.join(without, "values.txt"))
        else:
            # An empty file: the built-in values, not the file beside the program.
            open(os.path.join(without, "values.txt"), "w").close()
        cmd, go, opts = specs["velmordex"]
        tuned = gen_games.Player("tuned", cmd, with_file, go, opts)
        ocmd, ogo, oopts = specs[args.opponent]
        other = gen_games.Player(args.opponent, ocmd, without, ogo, oopts)
        referee = gen_games.Referee(without)
        rng = random.Random(args.seed * 7919 + index)
        while True:
            with lock:
                if not todo:
                    break
                pair = todo.pop()
            rng.seed(args.seed * 100003 + pair)
            start = gen_games.random_start(referee, openings, rng, args.random_plies)
            for tuned_white in (True, False):
                white, black = (tuned, other) if tuned_white else (other, tuned)
                _, result, reason = gen_games.play_game(white, black, referee, start, 400, 1000)
                points = {"1-0": 1.0, "0-1": 0.0}.get(result, 0.5)
                if not tuned_white:
                    points = 1 - points
                with lock:
                    tally["w" if points == 1 else "l" if points == 0 else "d"] += 1
                    n = sum(tally.values())
                    print(f"game {n}: {result} ({reason}), tuned {'white' if tuned_white else 'black'}; "
                          f"+{tally['w']} ={tally['d']} -{tally['l']}", flush=True)
        for p in (tuned, other):
            p.uci.close()
        referee.uci.close()
        shutil.rmtree(without, ignore_errors=True)

    threads = [threading.Thread(target=worker, args=(i,)) for i in range(args.cores)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    shutil.rmtree(with_file, ignore_errors=True)

    n = sum(tally.values())
    score = (tally["w"] + 0.5 * tally["d"]) / n
    # Per-game variance of the score gives the interval of the mean.
    var = (tally["w"] * (1 - score) ** 2 + tally["d"] * (0.5 - score) ** 2 + tally["l"] * score ** 2) / n
    half = 1.96 * math.sqrt(var / n)
    print(f"values {args.values} vs {args.opponent}{' with ' + args.base if args.base else ''}: {n} games, +{tally['w']} ={tally['d']} -{tally['l']}, "
          f"score {100 * score:.1f}%, Elo {elo(score):+.0f} "
          f"[{elo(max(score - half, 0)):+.0f}, {elo(min(score + half, 1)):+.0f}]")


if __name__ == "__main__":
    main()
