#!/usr/bin/env python3
"""Playing strength of a parameter file on real clocks: the engine started
in a folder holding VALUES (a values.txt) against
  builtin   the same program in a folder whose values.txt is empty (its
            built-in values; with no file there it would find the one
            beside the program),
  glaurung, toga2, ethereal   Debian's UCI engines,
  fairymax  Debian's xboard engine, through xboard -noGUI,
  program:PATH      another build of the engine, in a folder with the same
                    VALUES (an A/B match of two versions of the code),
  values:FILE       the same program in a folder holding FILE as its
                    values.txt (an A/B match of two parameter files),
each opening of the opening set played with both colours.

The UCI games are refereed as a tournament manager does it, the same for
both sides: every program gets Hash 16, Threads 1, OwnBook false and Ponder
false where it declares the option; a move is charged the wall time from
writing "go" to reading "bestmove", less the time the referee itself waited
for a processor after the answer was written (its stamp was late by that
much); the increment is added after it, and a move that leaves the clock
below minus --margin ms loses on time. No game is adjudicated on the
programs' scores: games end by mate, stalemate,
repetition, the fifty-move rule, bare kings, or as a draw after 400 plies.
Each pair of games (one opening, both colours) is played in a process of its
own, which reads the programs' answers itself, so that no other game's
bookkeeping delays them; --workers pairs at a time. Wall clocks on a machine
with more runnable work than processors charge each side for time it did not
get, and not alike: a program that starts a new thread for every search
waits longer for a processor than one that sleeps in a read. --nice N raises
the priority of the games (referee and programs alike) and --cpus gives each
worker a processor of its own, so that they get the processors they are
charged for; the processor share printed shows whether they did.

Prints for each opponent the games, the score, the Elo difference with its
95% interval, the games lost on time, by an illegal move or by no answer (by
either side), how the games ended, the mean time per move and the share of
it each side got a processor for, and the load average when the match began
and ended. With --record FILE every UCI game is appended to FILE as one
line: the opponent, the engine's colour, the result, the reason, the start
FEN and the moves.

  bench/strength.py [--values values.txt] [--opponents builtin,fairymax,glaurung,toga2]
                    [--games 200] [--tc 2000+20] [--workers 6] [--margin 0] [--nice 0] [--cpus 4,5]
                    [--bindir build] [--record games.txt]

--tc is clock+increment in milliseconds. 200 games at 2 s + 0.02 s take
about four minutes per opponent with six workers on an idle machine.
"""
import argparse
import concurrent.futures
import contextlib
import math
import multiprocessing
import os
import shutil
import signal
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "tools"))
sys.path.insert(0, os.path.join(ROOT, "tools"))
from built import require  # noqa: E402
from clock_match import FAIR_SETTINGS, match, score  # noqa: E402
from xboard_match import ENDING_SIGNALS, exit_on_signal, finished_games, start_match, stop, tally  # noqa: E402

GAMES = "/usr/games"
UCI_OPPONENTS = {"glaurung": "glaurung", "toga2": "toga2", "ethereal": "ethereal-chess"}
MAX_PLIES = 400
# Below this share of its thinking time on a processor a side was starved.
STARVED = 0.9


def elo(p):
    p = min(max(p, 1e-6), 1 - 1e-6)
    return -400 * math.log10(1 / p - 1)


def load():
    return os.getloadavg()[0]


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


WORKER_ERROR = None


@contextlib.contextmanager
def exit_on_ending_signals():
    """SIGTERM and SIGHUP become an exit of the runner while the block runs
    (as while an xboard match runs), so that it stops its workers and
    removes its folders (only signals left at their default)."""
    saved = {}
    for sig in ENDING_SIGNALS:
        if signal.getsignal(sig) is signal.SIG_DFL:
            saved[sig] = signal.signal(sig, exit_on_signal)
    try:
        yield
    finally:
        for sig, handler in saved.items():
            signal.signal(sig, handler)


def stop_workers(pool):
    """Ends the pool's worker processes at once: each one, sent SIGTERM,
    ends its games' programs and removes its folder; one that has not ended
    after 30 s is killed."""
    pool.shutdown(wait=False, cancel_futures=True)
    workers = multiprocessing.active_children()
    for w in workers:
        w.terminate()
    deadline = time.monotonic() + 30
    for w in workers:
        w.join(max(0.0, deadline - time.monotonic()))
        if w.is_alive():
            w.kill()
            w.join()


def start_worker(nice, cpus, counter):
    """Runs once in each worker process: SIGTERM and SIGHUP become an exit
    of the worker, which then ends the programs of its games; raises its
    priority by nice and pins it to the next processor of cpus; the programs
    it starts inherit both, so each game keeps one processor of its own."""
    global WORKER_ERROR
    for sig in ENDING_SIGNALS:
        signal.signal(sig, exit_on_signal)
    try:
        if nice:
            os.setpriority(os.PRIO_PROCESS, 0, -nice)
        if cpus:
            with counter.get_lock():
                index = counter.value
                counter.value += 1
            os.sched_setaffinity(0, {cpus[index % len(cpus)]})
    except OSError as e:
        WORKER_ERROR = f"--nice {nice} --cpus {','.join(map(str, cpus))}: {e}"


def play_pair(job):
    """Runs in a worker process: the games of one opening, both colours;
    returns them, or the error that stopped them as a text."""
    if WORKER_ERROR:
        return WORKER_ERROR
    argv_a, cwd_a, argv_b, cwd_b, pair, clock_ms, inc_ms, margin_ms = job
    empty = tempfile.mkdtemp(prefix="vmx_strength_")
    # An empty values.txt: the built-in values, not the file beside the program.
    open(os.path.join(empty, "values.txt"), "w").close()
    try:
        return match(argv_a, argv_b, pair, clock_ms, inc_ms, MAX_PLIES, cwd=cwd_a, cwd_b=cwd_b or empty,
                     settings=FAIR_SETTINGS, margin_ms=margin_ms)
    except Exception as e:  # a program that died between games: the pair is reported, not scored
        return f"{type(e).__name__}: {e}"
    finally:
        shutil.rmtree(empty, ignore_errors=True)


def referee_line(a, workers_note):
    """How the games were refereed, for the line under each figure."""
    settings = ", ".join(f"{n} {v}" for n, v in FAIR_SETTINGS)
    priority = f", priority raised by {a.nice}" if a.nice else ""
    if a.cpus:
        priority += f", each worker on one of processors {','.join(map(str, a.cpus))}"
    return (f"  referee: bench/strength.py, wall clock from go to bestmove less the referee's own waits, "
            f"increment after the move, loss on time below -{a.margin} ms, no score adjudication, "
            f"draw after {MAX_PLIES} plies; {workers_note}{priority}; {settings} where declared")


def uci_match(engine, with_file, opponent, a):
    """Worker processes share the games out by pairs; returns the result lines."""
    clock_ms, inc_ms = (int(x) for x in a.tc.split("+"))
    cwd_b = None
    other_values = None
    if opponent == "builtin":
        argv_b = [engine]
    elif opponent.startswith("program:"):
        argv_b, cwd_b = [os.path.abspath(opponent[len("program:"):])], with_file
    elif opponent.startswith("values:"):
        other_values = tempfile.mkdtemp(prefix="vmx_strength_other_")
        shutil.copy(opponent[len("values:"):], os.path.join(other_values, "values.txt"))
        argv_b, cwd_b = [engine], other_values
    else:
        argv_b = [os.path.join(GAMES, UCI_OPPONENTS[opponent])]
    starts = starts_for(a.games)
    jobs = [([engine], with_file, argv_b, cwd_b, starts[i:i + 2], clock_ms, inc_ms, a.margin)
            for i in range(0, len(starts), 2)]
    tally = {"w": 0, "d": 0, "l": 0, "forfeits": 0}
    reasons, used, cpu, moves, errors = {}, [0.0, 0.0], [0.0, 0.0], [0, 0], []
    held, held_most = [0.0, 0.0], 0.0
    load_start, t0 = load(), time.monotonic()
    context = multiprocessing.get_context("spawn")
    try:
        with exit_on_ending_signals(), \
                concurrent.futures.ProcessPoolExecutor(a.workers, mp_context=context, initializer=start_worker,
                                                       initargs=(a.nice, a.cpus, context.Value("i", 0))) as pool:
            try:
                for done in concurrent.futures.as_completed([pool.submit(play_pair, j) for j in jobs]):
                    games = done.result()
                    if isinstance(games, str):
                        errors.append(games)
                        print(f"  a pair of games was lost: {games}", flush=True)
                        continue
                    for g in games:
                        if a.record:
                            with open(a.record, "a") as f:
                                colour = "white" if g.first_white else "black"
                                f.write(f"{opponent}\t{colour}\t{g.result}\t{g.reason}\t{g.start}\t"
                                        f"{' '.join(g.moves)}\n")
                        pts = score([g])
                        tally["w" if pts == 1 else "l" if pts == 0 else "d"] += 1
                        tally["forfeits"] += g.forfeit
                        reasons[g.reason] = reasons.get(g.reason, 0) + 1
                        held_most = max(held_most, g.held_most)
                        for k in (0, 1):
                            held[k] += g.held[k]
                            used[k] += g.used[k]
                            cpu[k] += g.cpu[k]
                            moves[k] += g.answers[k]
                        if g.forfeit:
                            ours_lost = (g.result == "1-0") != g.first_white
                            print(f"  forfeit by {'the engine' if ours_lost else opponent}: {g.result} {g.reason} "
                                  f"{g.detail}", flush=True)
                    n = tally["w"] + tally["d"] + tally["l"]
                    if n % 20 == 0 or n == a.games:
                        left = (time.monotonic() - t0) / n * (a.games - n)
                        print(f"  {opponent}: {n} games +{tally['w']} ={tally['d']} -{tally['l']}, "
                              f"about {left / 60:.0f} min left, load average {load():.1f}", flush=True)
            except BaseException:
                # Stopped (SIGTERM, SIGHUP, Ctrl-C) or failed: the workers end
                # their games now rather than after their pairs.
                stop_workers(pool)
                raise
    finally:
        if other_values:
            shutil.rmtree(other_values, ignore_errors=True)
    line = summary(f"with {a.values} vs {opponent} at {a.tc} ms", tally["w"], tally["d"], tally["l"],
                   tally["forfeits"], time.monotonic() - t0)
    line += f", load average {load_start:.1f} at the start, {load():.1f} at the end"
    share = [f"{100 * cpu[k] / used[k]:.0f}%" if used[k] else "-" for k in (0, 1)]
    per_move = [f"{used[k] / moves[k]:.0f} ms" if moves[k] else "-" for k in (0, 1)]
    detail = (referee_line(a, f"pairs of games {a.workers} at a time") + "\n"
              f"  endings {dict(sorted(reasons.items()))}; mean time per move: the engine {per_move[0]}, "
              f"{opponent} {per_move[1]}; processor share of that time: the engine {share[0]}, "
              f"{opponent} {share[1]}; not charged, as the referee itself waited for a processor: "
              f"{held[0] / 1000:.1f} s of the engine's moves, {held[1] / 1000:.1f} s of {opponent}'s, "
              f"at most {held_most:.0f} ms in one move")
    if errors:
        detail += f"; {len(errors)} pairs lost to errors"
    starved = [k for k in (0, 1) if used[k] and cpu[k] < STARVED * used[k]]
    if starved:
        # On a machine with more runnable work than processors, wall clocks
        # charge a side for time it did not get; a side that moves fast,
        # living on its increment, loses proportionally more of its search.
        detail += (f"\n  LOADED: {' and '.join(['the engine', opponent][k] for k in starved)} got a processor "
                   f"for less than {100 * STARVED:.0f}% of the time it was charged: this figure is not a measure of "
                   f"strength on a free machine")
    return [line, detail]


def fairymax_match(engine, a):
    """xboard plays the games (one xboard per worker, each in a folder holding
    the parameter file, which is the engine's folder); positions come from
    the opening set, each one played with both colours."""
    clock_ms, inc_ms = (int(x) for x in a.tc.split("+"))
    tc = f"0:{clock_ms / 1000:g}" if clock_ms < 60000 else f"{clock_ms // 60000}:{clock_ms % 60000 // 1000:02d}"
    per = [a.games // a.workers + (i < a.games % a.workers) for i in range(a.workers)]
    runs, works = [], []
    load_start, t0 = load(), time.monotonic()
    lines = [l for l in open(os.path.join(ROOT, "tests", "data", "openings", "openings.epd")) if l.strip()]
    wins = draws = losses = bad = 0
    try:
        for i, n in enumerate(per):
            if n == 0:
                continue
            work = tempfile.mkdtemp(prefix="vmx_strength_fm_")
            works.append(work)
            shutil.copy(a.values, os.path.join(work, "values.txt"))
            # Each xboard starts further down the opening set, so that no two play the same openings.
            first = sum(per[:i]) // 2
            mine = os.path.join(work, "openings.epd")
            with open(mine, "w") as f:
                f.writelines(lines[first:] + lines[:first])
            proc, pgn = start_match(work, engine, n, tc, f"{inc_ms / 1000:g}", 200, positions=mine)
            runs.append((proc, pgn, n))
        while any(p.poll() is None and len(finished_games(g)) < n for p, g, n in runs):
            time.sleep(2)
        for proc, pgn, n in runs:
            stop(proc)
            w, d, l, forfeits = tally(finished_games(pgn)[:n])
            wins, draws, losses, bad = wins + w, draws + d, losses + l, bad + len(forfeits)
            for _, result, why, ours_lost in forfeits:
                print(f"  forfeit by {'the engine' if ours_lost else 'fairymax'}: {result} {{{why}}}", flush=True)
    finally:
        # Also when the runner is stopped: its matches end with it
        # (xboard_match), and their folders go.
        for proc, _, _ in runs:
            stop(proc)
        for work in works:
            shutil.rmtree(work, ignore_errors=True)
    line = summary(f"with {a.values} vs fairymax at {a.tc} ms", wins, draws, losses, bad, time.monotonic() - t0)
    return [line + f", load average {load_start:.1f} at the start, {load():.1f} at the end",
            f"  referee: xboard -noGUI, its own clocks with -autoCallFlag, draw after 200 moves; "
            f"{a.workers} games at a time"]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--values", default=os.path.join(ROOT, "values.txt"))
    ap.add_argument("--opponents", default="builtin,fairymax,glaurung,toga2")
    ap.add_argument("--games", type=int, default=200)
    ap.add_argument("--tc", default="2000+20", help="clock+increment in ms")
    ap.add_argument("--workers", type=int, default=6, help="pairs of games played at a time")
    ap.add_argument("--margin", type=int, default=0,
                    help="ms a clock may go below zero before the move loses on time")
    ap.add_argument("--cpus", default="", help="comma-separated processors: each worker (with the programs "
                    "it starts) keeps one of them")
    ap.add_argument("--nice", type=int, default=0,
                    help="run the games (referee and programs alike) this much above the normal priority "
                         "(needs root): on a machine with more work than processors they then get the "
                         "processors they are charged for")
    ap.add_argument("--bindir", default=os.path.join(ROOT, "build"))
    ap.add_argument("--program", default="velmordex_x64_popcnt")
    ap.add_argument("--record", help="append every UCI game to this file")
    a = ap.parse_args()
    a.cpus = [int(c) for c in a.cpus.split(",") if c.strip()]
    engine = os.path.abspath(os.path.join(a.bindir, a.program))
    require("bench/strength.py", engine)
    if not os.path.isfile(a.values):
        sys.exit(f"{a.values}: no such parameter file")
    for opponent in a.opponents.split(","):
        if opponent.startswith("values:") and not os.path.isfile(opponent[len("values:"):]):
            sys.exit(f"{opponent[len('values:'):]}: no such parameter file")
    for opponent in a.opponents.split(","):
        if not (opponent in ("builtin", "fairymax") or opponent in UCI_OPPONENTS
                or opponent.startswith("program:") or opponent.startswith("values:")):
            sys.exit(f"unknown opponent {opponent}")
    with_file = tempfile.mkdtemp(prefix="vmx_strength_values_")
    shutil.copy(a.values, os.path.join(with_file, "values.txt"))
    print(f"values: {os.path.abspath(a.values)}; load average {load():.1f} on {os.cpu_count()} processors",
          flush=True)
    lines = []
    try:
        for opponent in a.opponents.split(","):
            if opponent == "fairymax":
                got = fairymax_match(engine, a)
            else:
                got = uci_match(engine, with_file, opponent, a)
            print("\n".join(got), flush=True)
            lines += got
    finally:
        shutil.rmtree(with_file, ignore_errors=True)
    print(f"load average {load():.1f}")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
