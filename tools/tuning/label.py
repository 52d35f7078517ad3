#!/usr/bin/env python3
"""Labels positions with Debian's stockfish: its static evaluation ("eval")
or a shallow search ("go depth N"), one long-lived process per worker.

  label.py POSITIONS OUTDIR [--workers 4] [--mode eval|depth:N] [--chunk 50000]
           [--limit N] [--stockfish /usr/games/stockfish]

POSITIONS holds lines "FEN;game;result" (result from White's side). OUTDIR
receives lab-NNNNN.txt chunks of lines "FEN;cp;result", cp the stockfish
score in centipawns from White's side. A chunk is written under a temporary
name and renamed when complete: a new run labels only the missing chunks.
"""
import argparse
import os
import subprocess
import sys
import threading
import time
from multiprocessing import Pool

ARGS = None
ENGINE = None


def start_engine():
    global ENGINE
    ENGINE = subprocess.Popen([ARGS.stockfish], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True, bufsize=1 << 20)
    ENGINE.stdin.write("uci\nsetoption name Threads value 1\nsetoption name Hash value 16\nisready\n")
    ENGINE.stdin.flush()
    for line in ENGINE.stdout:
        if line.startswith("readyok"):
            break


def white_cp_from_eval(line):
    # "Final evaluation       +0.12 (white side) [...]"; "none (in check)".
    parts = line.split()
    try:
        return int(round(float(parts[2]) * 100))
    except (IndexError, ValueError):
        return None


def label_chunk(index):
    """Labels one chunk of the positions file; returns (index, count, seconds)."""
    t0 = time.time()
    path = os.path.join(ARGS.outdir, "lab-%05d.txt" % index)
    with open(ARGS.positions) as f:
        lines = []
        for k, line in enumerate(f):
            if k < index * ARGS.chunk:
                continue
            if k >= (index + 1) * ARGS.chunk or (ARGS.limit and k >= ARGS.limit):
                break
            lines.append(line.rstrip("\n").split(";"))
    depth = None if ARGS.mode == "eval" else int(ARGS.mode.split(":")[1])

    def writer():
        out = ENGINE.stdin
        for fields in lines:
            if depth is None:
                out.write("position fen %s\neval\n" % fields[0])
            else:
                out.write("position fen %s\ngo depth %d\n" % (fields[0], depth))
        out.flush()

    t = threading.Thread(target=writer)
    t.start()
    results = []
    for fields in lines:
        white = " w " in fields[0]
        cp = None
        for line in ENGINE.stdout:
            if depth is None:
                if line.startswith("Final evaluation"):
                    cp = white_cp_from_eval(line)
                    break
            else:
                if line.startswith("info") and " score " in line:
                    w = line.split()
                    i = w.index("score")
                    if w[i + 1] == "cp":
                        cp = int(w[i + 2])
                    elif w[i + 1] == "mate":
                        cp = 32000 if int(w[i + 2]) > 0 else -32000
                elif line.startswith("bestmove"):
                    if cp is not None and not white:
                        cp = -cp
                    break
        results.append((fields, cp))
    t.join()
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        for fields, cp in results:
            if cp is not None:
                f.write("%s;%d;%s\n" % (fields[0], cp, fields[2]))
    os.rename(tmp, path)
    return index, len(lines), time.time() - t0


def main():
    global ARGS
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("positions", help="lines FEN;game;result")
    ap.add_argument("outdir", help="folder of the lab-NNNNN.txt chunks (resumed when it exists)")
    ap.add_argument("--workers", type=int, default=4, help="stockfish processes at once (default 4)")
    ap.add_argument("--mode", default="eval", help="eval, or depth:N for a search of depth N")
    ap.add_argument("--chunk", type=int, default=50000, help="positions per chunk (default 50000)")
    ap.add_argument("--limit", type=int, default=0, help="label only the first N positions")
    ap.add_argument("--stockfish", default="/usr/games/stockfish", help="the labelling program")
    ARGS = ap.parse_args()
    os.makedirs(ARGS.outdir, exist_ok=True)
    with open(ARGS.positions) as f:
        total = sum(1 for _ in f)
    if ARGS.limit:
        total = min(total, ARGS.limit)
    chunks = (total + ARGS.chunk - 1) // ARGS.chunk
    todo = [i for i in range(chunks) if not os.path.exists(os.path.join(ARGS.outdir, "lab-%05d.txt" % i))]
    print("label: %d positions in %d chunks, %d to do, mode %s, %d workers" %
          (total, chunks, len(todo), ARGS.mode, ARGS.workers), flush=True)
    t0 = time.time()
    done = 0
    with Pool(ARGS.workers, initializer=start_engine) as pool:
        for index, count, seconds in pool.imap_unordered(label_chunk, todo):
            done += 1
            elapsed = time.time() - t0
            left = elapsed / done * (len(todo) - done)
            print("label: chunk %d (%d positions, %.0f s); %d of %d chunks, about %.0f s left" %
                  (index, count, seconds, done, len(todo), left), flush=True)


if __name__ == "__main__":
    sys.exit(main())
