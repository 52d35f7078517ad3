#!/usr/bin/env python3
"""Prune statistics of the parameter file, measured from the engine's own
searches.

The counting build (build/velmordex_prune_stats, made by `make`) is the
engine with counters of the reduced searches of late quiet moves; it writes
them to prune_counts_<pid>.txt when it quits. This tool runs it and turns the
counts into the prune statistics of a values.txt.

  tools/tuning/prune_stats.py gather --dir DIR [--games 400] [--nodes 100000]
                              [--workers 3] [--values values.txt] [--epd FILE] [--chunk 10]
      Self-play games of the counting build against itself (one process per
      side, the opening set plus up to --random-plies random plies, --nodes
      per move), or with --epd one search of --nodes per position of FILE.
      Work is done in chunks of --chunk games (or 10 x --chunk positions) per
      worker; each finished chunk's counts go to DIR/counts/ and a line to
      DIR/chunks.txt, so that a run that is stopped (Ctrl-C or SIGTERM: the
      games under way are finished first, or a second signal stops at once)
      or that ends resumes where it stopped when started again with the same
      DIR. --games is the total wanted for DIR. Prints progress and an
      estimate of the time left.

  tools/tuning/prune_stats.py write --dir DIR --values IN --out OUT [--hit cutoff]
      OUT = IN with only the prune statistics replaced by the counts of DIR:
      for every cell (ending, piece, from, to) the hits of the chosen kind
      and the total. IN must hold the 171641 numbers of a complete file.

  tools/tuning/prune_stats.py show --dir DIR [--hit cutoff]
      Totals and, for each piece and phase, how the reduced searches spread
      over the rates the search reads (min(per mille rate, 10)).

What counts (see doc/formats.md): every late quiet move that reaches the
reduced search counts in total; --hit cutoff (the default) counts those
whose reduced search scored above the best score and whose full-depth
search then cut the node off, best those that then became the node's best
move, failhigh every one whose reduced search scored above the best score.
Cells are [ending][piece][from][to] with the squares seen from the mover
(Black's moves mirrored top to bottom), ending as the search computes it.
"""
import argparse
import glob
import os
import random
import shutil
import signal
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import gen_games  # noqa: E402
from built import require  # noqa: E402

VALUES_FILE_NUMBERS = 171641
PRUNE_FIRST = 39578 - 1      # index of the first prune number in the file
PRUNE_CODES = [1, 2, 3, 5, 6, 7]  # king, knight, pawn, rook, bishop, queen, in file order
PIECE_NAMES = {1: "king", 2: "knight", 3: "pawn", 5: "rook", 6: "bishop", 7: "queen"}
HIT_COLUMNS = {"failhigh": 1, "best": 2, "cutoff": 3}

STOP = threading.Event()


def read_counts(path, into):
    """Adds the cells of one counts file to into[(e, p, from, to)] = [total, failhigh, best, cutoff]."""
    with open(path) as f:
        header = f.readline()
        if not header.startswith("prune counts:"):
            sys.exit(f"{path}: not a prune counts file")
        for n, line in enumerate(f, 2):
            w = line.split()
            if len(w) != 8:
                sys.exit(f"{path}:{n}: expected 8 numbers")
            try:
                e, p, fr, to, *c = (int(x) for x in w)
            except ValueError:
                sys.exit(f"{path}:{n}: not a number")
            if e not in (0, 1) or p not in PRUNE_CODES or not (0 <= fr < 64 and 0 <= to < 64) or min(c) < 0:
                sys.exit(f"{path}:{n}: cell out of range")
            cell = into.setdefault((e, p, fr, to), [0, 0, 0, 0])
            for i in range(4):
                cell[i] += c[i]


def all_counts(d):
    files = sorted(glob.glob(os.path.join(d, "counts", "*.txt")))
    if not files:
        sys.exit(f"no counts in {d}/counts")
    counts = {}
    for path in files:
        read_counts(path, counts)
    return counts, len(files)


def chunks_done(d):
    """(games or positions done, plies, next chunk number) from DIR/chunks.txt."""
    done = plies = 0
    number = 0
    path = os.path.join(d, "chunks.txt")
    if os.path.exists(path):
        for line in open(path):
            w = line.split()
            if len(w) >= 3:
                number = max(number, int(w[0]) + 1)
                done += int(w[1])
                plies += int(w[2])
    return done, plies, number


class Counter:
    """One counting process in its own folder; quit() makes it write its counts."""

    def __init__(self, engine, folder, nodes):
        self.folder = folder
        self.player = gen_games.Player("velmordex", [engine], folder, f"nodes {nodes}",
                                       (("OwnBook", "false"),))

    def quit(self):
        """Ends the process and returns the path of the counts it wrote (None if none)."""
        pid = self.player.uci.proc.pid
        self.player.uci.close()
        path = os.path.join(self.folder, f"prune_counts_{pid}.txt")
        return path if os.path.exists(path) else None


def gather(a):
    engine = os.path.abspath(a.engine)
    require("tools/tuning/prune_stats.py", engine)
    if not os.path.exists(a.values):
        sys.exit(f"{a.values}: no such parameter file")
    os.makedirs(os.path.join(a.dir, "counts"), exist_ok=True)
    done, plies, number = chunks_done(a.dir)
    unit = "positions" if a.epd else "games"
    per_chunk = a.chunk * (10 if a.epd else 1)
    if done >= a.games:
        print(f"{a.dir}: {done} {unit} done, nothing to do")
        return
    positions = []
    if a.epd:
        positions = [" ".join(l.split()[:4]) + " 0 1" for l in open(a.epd) if len(l.split()) >= 4]
        if not positions:
            sys.exit(f"{a.epd}: no positions")
    openings = [" ".join(l.split()[:4]) + " 0 1" for l in open(a.openings) if l.strip()]
    lock = threading.Lock()
    state = {"done": done, "plies": plies, "number": number, "claimed": done, "t0": time.time(), "new": 0}
    print(f"{a.dir}: {done} of {a.games} {unit} done; {a.workers} workers, {a.nodes} nodes a move", flush=True)

    def claim():
        with lock:
            if STOP.is_set() or state["claimed"] >= a.games:
                return None
            n = min(per_chunk, a.games - state["claimed"])
            first = state["claimed"]
            state["claimed"] += n
            chunk = state["number"]
            state["number"] += 1
            return chunk, first, n

    def finish(chunk, n, chunk_plies, paths, seconds):
        with lock:
            for k, path in enumerate(paths):
                shutil.move(path, os.path.join(a.dir, "counts", f"chunk-{chunk:05d}-{k}.txt"))
            with open(os.path.join(a.dir, "chunks.txt"), "a") as f:
                f.write(f"{chunk} {n} {chunk_plies} {seconds:.0f}\n")
            state["done"] += n
            state["plies"] += chunk_plies
            state["new"] += n
            elapsed = time.time() - state["t0"]
            left = (a.games - state["done"]) * elapsed / state["new"]
            print(f"{state['done']} of {a.games} {unit}, {state['plies']} plies, {elapsed:.0f} s, "
                  f"about {left / 60:.0f} min left", flush=True)

    def worker(index):
        folder = os.path.join(a.dir, f"work-{index}")
        os.makedirs(folder, exist_ok=True)
        shutil.copy(a.values, os.path.join(folder, "values.txt"))
        for stale in glob.glob(os.path.join(folder, "prune_counts_*.txt")):
            os.remove(stale)  # counts of a chunk that was not finished
        rng = random.Random(a.seed * 1000 + index + int(time.time()))
        referee = None if a.epd else gen_games.Referee(folder)
        try:
            while True:
                job = claim()
                if job is None:
                    return
                chunk, first, n = job
                t0 = time.time()
                sides = [Counter(engine, folder, a.nodes) for _ in range(1 if a.epd else 2)]
                played = chunk_plies = 0
                try:
                    for k in range(n):
                        if STOP.is_set():
                            break
                        if a.epd:
                            p = sides[0].player
                            p.new_game()
                            p.best(positions[(first + k) % len(positions)], [])
                            chunk_plies += 1
                        else:
                            start = gen_games.random_start(referee, openings, rng, a.random_plies)
                            pair = [s.player for s in (sides if rng.random() < 0.5 else sides[::-1])]
                            moves, _, _ = gen_games.play_game(pair[0], pair[1], referee, start, a.max_plies,
                                                              a.adjudicate)
                            chunk_plies += len(moves)
                        played += 1
                except RuntimeError as e:
                    # The games of this chunk are dropped with their counts; the
                    # chunk is given back, so nothing goes missing.
                    print(f"worker {index}: {e}; chunk {chunk} dropped and played again", file=sys.stderr)
                    for s in sides:
                        s.player.uci.proc.kill()
                        s.player.uci.proc.wait()
                    for stale in glob.glob(os.path.join(folder, "prune_counts_*.txt")):
                        os.remove(stale)
                    with lock:
                        state["claimed"] -= n
                    continue
                paths = [s.quit() for s in sides]
                if None in paths:
                    print(f"worker {index}: a counting process wrote no counts; chunk {chunk} dropped",
                          file=sys.stderr)
                    for p in paths:
                        if p:
                            os.remove(p)
                    with lock:
                        state["claimed"] -= n
                    continue
                if played < n:
                    with lock:
                        state["claimed"] -= n - played
                if played:
                    finish(chunk, played, chunk_plies, paths, time.time() - t0)
                else:
                    for p in paths:
                        os.remove(p)
        finally:
            if referee:
                referee.uci.close()

    def on_signal(signum, frame):
        if STOP.is_set():
            print("stopping at once; unfinished chunks are dropped", file=sys.stderr, flush=True)
            os._exit(1)
        print("stopping after the games under way (signal again to stop at once)", file=sys.stderr, flush=True)
        STOP.set()

    signal.signal(signal.SIGINT, on_signal)
    signal.signal(signal.SIGTERM, on_signal)
    threads = [threading.Thread(target=worker, args=(i,), daemon=True) for i in range(a.workers)]
    for t in threads:
        t.start()
    while any(t.is_alive() for t in threads):
        time.sleep(0.5)
    print(f"{a.dir}: {state['done']} of {a.games} {unit} done, {state['plies']} plies "
          f"({time.time() - state['t0']:.0f} s this run)")


def read_values(path):
    """The numbers of a complete values.txt (all tokens integers)."""
    try:
        tokens = open(path).read().split()
    except OSError as e:
        sys.exit(f"{path}: {e.strerror}")
    try:
        numbers = [int(t) for t in tokens]
    except ValueError:
        sys.exit(f"{path}: holds something other than integers")
    if len(numbers) != VALUES_FILE_NUMBERS:
        sys.exit(f"{path}: {len(numbers)} numbers, a complete file holds {VALUES_FILE_NUMBERS}")
    return numbers


def write(a):
    numbers = read_values(a.values)
    counts, files = all_counts(a.dir)
    col = HIT_COLUMNS[a.hit]
    i = PRUNE_FIRST
    for e in range(2):
        for p in PRUNE_CODES:
            for fr in range(64):
                for to in range(64):
                    c = counts.get((e, p, fr, to))
                    numbers[i], numbers[i + 1] = (c[col], c[0]) if c else (0, 0)
                    i += 2
    tmp = a.out + ".tmp"
    with open(tmp, "w") as f:
        f.write("".join(f"{n}\n" for n in numbers))
    os.replace(tmp, a.out)
    cells = sum(1 for c in counts.values() if c[0])
    print(f"{a.out}: prune statistics from {files} counts files, {cells} cells, hits = {a.hit}")


def show(a):
    counts, files = all_counts(a.dir)
    col = HIT_COLUMNS[a.hit]
    tot = [sum(c[i] for c in counts.values()) for i in range(4)]
    print(f"{files} counts files, {len(counts)} cells, {tot[0]} reduced searches: "
          f"failhigh {1000 * tot[1] / tot[0]:.2f}, best {1000 * tot[2] / tot[0]:.2f}, "
          f"cutoff {1000 * tot[3] / tot[0]:.2f} per mille")
    print(f"hits = {a.hit}; share of the reduced searches by the rate read, min(per mille, 10):")
    print(f"{'phase':8} {'piece':7} {'searches':>11} {'per mille':>9}  " + " ".join(f"{r:>4}" for r in range(11)))
    for e in range(2):
        for p in PRUNE_CODES:
            cells = [c for k, c in counts.items() if k[0] == e and k[1] == p]
            n = sum(c[0] for c in cells)
            if not n:
                continue
            by_rate = [0] * 11
            for c in cells:
                by_rate[min(1000 * c[col] // c[0], 10)] += c[0]
            rate = 1000 * sum(c[col] for c in cells) / n
            print(f"{'ending' if e else 'middle':8} {PIECE_NAMES[p]:7} {n:>11} {rate:>9.2f}  " +
                  " ".join(f"{100 * x / n:>4.0f}" for x in by_rate))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = ap.add_subparsers(dest="command", required=True)
    g = sub.add_parser("gather", help="run the counting build (defaults shown with --help)",
                       formatter_class=argparse.ArgumentDefaultsHelpFormatter)
    g.add_argument("--dir", required=True, help="folder of the counts (resumed when it exists)")
    g.add_argument("--games", type=int, default=400, help="games (or positions with --epd) wanted in DIR")
    g.add_argument("--nodes", type=int, default=100000, help="nodes per move or per position")
    g.add_argument("--workers", type=int, default=3, help="games (or searches) at once, one core each")
    g.add_argument("--chunk", type=int, default=10, help="games per process (10 x this many positions)")
    g.add_argument("--values", default=os.path.join(ROOT, "values.txt"), help="the parameter file searched with")
    g.add_argument("--epd", help="search these positions instead of playing games")
    g.add_argument("--engine", default=os.path.join(ROOT, "build", "velmordex_prune_stats"), help="the counting build")
    g.add_argument("--openings", default=os.path.join(ROOT, "tests", "data", "openings", "openings.epd"),
                   help="start positions of the games")
    g.add_argument("--random-plies", type=int, default=4, help="at most this many random plies after the opening")
    g.add_argument("--max-plies", type=int, default=300, help="a longer game ends as a draw")
    g.add_argument("--adjudicate", type=int, default=1000, help="centipawns held for 8 plies that end a game")
    g.add_argument("--seed", type=int, default=1, help="random plies (mixed with the time)")
    w = sub.add_parser("write", help="a values.txt with the gathered statistics",
                       formatter_class=argparse.ArgumentDefaultsHelpFormatter)
    w.add_argument("--dir", required=True, help="folder of the counts")
    w.add_argument("--values", default=os.path.join(ROOT, "values.txt"), help="the file whose other numbers are kept")
    w.add_argument("--out", required=True, help="the parameter file written")
    w.add_argument("--hit", choices=sorted(HIT_COLUMNS), default="cutoff", help="what counts as a hit")
    s = sub.add_parser("show", help="the rates the search would read",
                       formatter_class=argparse.ArgumentDefaultsHelpFormatter)
    s.add_argument("--dir", required=True, help="folder of the counts")
    s.add_argument("--hit", choices=sorted(HIT_COLUMNS), default="cutoff", help="what counts as a hit")
    a = ap.parse_args()
    if a.command == "gather":
        if a.games < 1 or a.nodes < 1 or a.workers < 1 or a.chunk < 1:
            sys.exit("--games, --nodes, --workers and --chunk must be at least 1")
        gather(a)
    elif a.command == "write":
        write(a)
    else:
        show(a)


if __name__ == "__main__":
    main()
