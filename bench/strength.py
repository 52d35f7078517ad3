#!/usr/bin/env python3
"""Playing strength of a parameter file on real clocks: the engine started
in a folder holding VALUES (a values.txt) against
  builtin   the same program in an empty folder (its built-in values),
  glaurung, toga2, ethereal   Debian's UCI engines, one thread each,
  fairymax  Debian's xboard engine, through xboard -noGUI,
  program:PATH      another build of the engine, in a folder with the same
                    VALUES (an A/B match of two versions of the code),
  values:FILE       the same program in a folder holding FILE as its
                    values.txt (an A/B match of two parameter files),
each opening of the opening set played with both colours. Prints for each
opponent the games, the score, the Elo difference with its 95% interval and
the games lost on time, by an illegal move or by no answer (by either side).
With --record FILE every UCI game is appended to FILE as one line: the
opponent, the engine's colour, the result, the start FEN and the moves.

  bench/strength.py [--values values.txt] [--opponents builtin,fairymax,glaurung,toga2]
                    [--games 200] [--tc 2000+20] [--workers 6] [--bindir build]
                    [--record games.txt]

--tc is clock+increment in milliseconds. 200 games at 2 s + 0.02 s take
about four minutes per opponent with six workers on an idle machine.
"""
import argparse
import math
import os
import shutil
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "tools"))
from clock_match import match, score  # noqa: E402
from xboard_match import finished_games, start_match, stop, tally  # noqa: E402

GAMES = "/usr/games"
UCI_OPPONENTS = {
    "glaurung": (["glaurung"], ["setoption name Threads value 1", "setoption name Hash value 16",
                                "setoption name OwnBook value false"]),
    "toga2": (["toga2"], ["setoption name Hash value 16", "setoption name OwnBook value false"]),
    "ethereal": (["ethereal-chess"], ["setoption name Threads value 1", "setoption name Hash value 16"]),
}


def elo(p):
    p = min(max(p, 1e-6), 1 - 1e-6)
    return -400 * math.log10(1 / p - 1)


def summary(name, wins, draws, losses, forfeits, seconds):
    """One result line: score, Elo and its 95% interval from the per-game variance."""
    n = wins + draws + losses
    if n == 0:
        return f"{name}: no games"
    s = (wins + 0.5 * draws) / n
    var = (wins * (1 - s) ** 2 + draws * (0.5 - s) ** 2 + losses * s ** 2) / n
    half = 1.96 * math.sqrt(var / n)
    return (f"{name}: {n} games, +{wins} ={draws} -{losses}, score {100 * s:.1f}%, "
            f"Elo {elo(s):+.0f} [{elo(max(s - half, 0)):+.0f}, {elo(min(s + half, 1)):+.0f}], "
            f"{forfeits} forfeits, {seconds:.0f} s")


def starts_for(games):
    """Openings, each twice in a row: match() alternates the colours."""
    fens = []
    for line in open(os.path.join(ROOT, "tests", "data", "openings", "openings.epd")):
        parts = line.split()
        if len(parts) >= 4:
            fens.append(" ".join(parts[:4]) + " 0 1")
    return [fens[(i // 2) % len(fens)] for i in range(games)]


def uci_match(engine, with_file, opponent, a):
    """Workers share the games out by pairs; returns the result line."""
    clock_ms, inc_ms = (int(x) for x in a.tc.split("+"))
    cwd_b = None
    other_values = None
    if opponent == "builtin":
        argv_b, options_b = [engine], []
    elif opponent.startswith("program:"):
        argv_b, options_b, cwd_b = [os.path.abspath(opponent[len("program:"):])], [], with_file
    elif opponent.startswith("values:"):
        other_values = tempfile.mkdtemp(prefix="vmx_strength_other_")
        shutil.copy(opponent[len("values:"):], os.path.join(other_values, "values.txt"))
        argv_b, options_b, cwd_b = [engine], [], other_values
    else:
        argv, options_b = UCI_OPPONENTS[opponent]
        argv_b = [os.path.join(GAMES, argv[0])] + argv[1:]
    starts = starts_for(a.games)
    pairs = [starts[i:i + 2] for i in range(0, len(starts), 2)]
    lock, tally = threading.Lock(), {"w": 0, "d": 0, "l": 0, "forfeits": 0}

    def worker():
        empty = tempfile.mkdtemp(prefix="vmx_strength_")
        try:
            while True:
                with lock:
                    if not pairs:
                        return
                    pair = pairs.pop(0)
                games = match([engine], argv_b, pair, clock_ms, inc_ms, cwd=with_file,
                              options_b=options_b, cwd_b=cwd_b or empty)
                with lock:
                    for g in games:
                        if a.record:
                            with open(a.record, "a") as f:
                                colour = "white" if g.first_white else "black"
                                f.write(f"{opponent}\t{colour}\t{g.result}\t{g.reason}\t{g.start}\t"
                                        f"{' '.join(g.moves)}\n")
                        pts = score([g])
                        tally["w" if pts == 1 else "l" if pts == 0 else "d"] += 1
                        tally["forfeits"] += g.forfeit
                        if g.forfeit:
                            ours_lost = (g.result == "1-0") != g.first_white
                            print(f"  forfeit by {'the engine' if ours_lost else opponent}: {g.result} {g.reason} "
                                  f"{g.detail}", flush=True)
                    n = tally["w"] + tally["d"] + tally["l"]
                    if n % 20 == 0:
                        print(f"  {opponent}: {n} games +{tally['w']} ={tally['d']} -{tally['l']}", flush=True)
        finally:
            shutil.rmtree(empty, ignore_errors=True)

    t0 = time.monotonic()
    threads = [threading.Thread(target=worker) for _ in range(a.workers)]
    try:
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    finally:
        if other_values:
            shutil.rmtree(other_values, ignore_errors=True)
    return summary(f"with {a.values} vs {opponent} at {a.tc} ms", tally["w"], tally["d"], tally["l"],
                   tally["forfeits"], time.monotonic() - t0)


def fairymax_match(engine, a):
    """xboard plays the games (one xboard per worker, each in a folder holding
    the parameter file, which is the engine's folder); positions come from
    the opening set, each one played with both colours."""
    clock_ms, inc_ms = (int(x) for x in a.tc.split("+"))
    tc = f"0:{clock_ms / 1000:g}" if clock_ms < 60000 else f"{clock_ms // 60000}:{clock_ms % 60000 // 1000:02d}"
    per = [a.games // a.workers + (i < a.games % a.workers) for i in range(a.workers)]
    runs = []
    t0 = time.monotonic()
    lines = [l for l in open(os.path.join(ROOT, "tests", "data", "openings", "openings.epd")) if l.strip()]
    for i, n in enumerate(per):
        if n == 0:
            continue
        work = tempfile.mkdtemp(prefix="vmx_strength_fm_")
        shutil.copy(a.values, os.path.join(work, "values.txt"))
        # Each xboard starts further down the opening set, so that no two play the same openings.
        first = sum(per[:i]) // 2
        mine = os.path.join(work, "openings.epd")
        with open(mine, "w") as f:
            f.writelines(lines[first:] + lines[:first])
        proc, pgn = start_match(work, engine, n, tc, f"{inc_ms / 1000:g}", 200, positions=mine)
        runs.append((work, proc, pgn, n))
    while any(p.poll() is None and len(finished_games(g)) < n for _, p, g, n in runs):
        time.sleep(2)
    wins = draws = losses = bad = 0
    for work, proc, pgn, n in runs:
        stop(proc)
        w, d, l, forfeits = tally(finished_games(pgn)[:n])
        wins, draws, losses, bad = wins + w, draws + d, losses + l, bad + len(forfeits)
        for _, result, why, ours_lost in forfeits:
            print(f"  forfeit by {'the engine' if ours_lost else 'fairymax'}: {result} {{{why}}}", flush=True)
        shutil.rmtree(work, ignore_errors=True)
    return summary(f"with {a.values} vs fairymax at {a.tc} ms", wins, draws, losses, bad, time.monotonic() - t0)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--values", default=os.path.join(ROOT, "values.txt"))
    ap.add_argument("--opponents", default="builtin,fairymax,glaurung,toga2")
    ap.add_argument("--games", type=int, default=200)
    ap.add_argument("--tc", default="2000+20", help="clock+increment in ms")
    ap.add_argument("--workers", type=int, default=6)
    ap.add_argument("--bindir", default=os.path.join(ROOT, "build"))
    ap.add_argument("--program", default="velmordex_x64_popcnt")
    ap.add_argument("--record", help="append every UCI game to this file")
    a = ap.parse_args()
    engine = os.path.abspath(os.path.join(a.bindir, a.program))
    for opponent in a.opponents.split(","):
        if opponent.startswith("values:") and not os.path.isfile(opponent[len("values:"):]):
            sys.exit(f"{opponent[len('values:'):]}: no such parameter file")
    with_file = tempfile.mkdtemp(prefix="vmx_strength_values_")
    shutil.copy(a.values, os.path.join(with_file, "values.txt"))
    print(f"load average {os.getloadavg()[0]:.1f}", flush=True)
    lines = []
    try:
        for opponent in a.opponents.split(","):
            if opponent == "fairymax":
                line = fairymax_match(engine, a)
            elif (opponent == "builtin" or opponent in UCI_OPPONENTS or opponent.startswith("program:")
                  or opponent.startswith("values:")):
                line = uci_match(engine, with_file, opponent, a)
            else:
                sys.exit(f"unknown opponent {opponent}")
            print(line, flush=True)
            lines.append(line)
    finally:
        shutil.rmtree(with_file, ignore_errors=True)
    print(f"load average {os.getloadavg()[0]:.1f}")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
