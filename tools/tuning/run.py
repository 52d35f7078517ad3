#!/usr/bin/env python3
"""The whole values.txt fit, stage by stage, from one seed:

  1. gen     games at a low node count (tools/gen_positions, WORKERS at once):
             quiet positions with their game results, in chunks
  2. merge   the chunks' positions, each once (first occurrence), shuffled
             with the seed
  3. label   stockfish's static evaluation of every position
             (tools/tune_pipeline/label.py, one stockfish per worker)
  4. train   the labels turned into win probabilities for the side to move:
             p = 1 / (1 + exp(-K * cp)), K fitted so that p predicts the
             games' results best; positions beyond 20 pawns dropped;
             --blend B mixes in the game result: (1 - B) p + B result
  5. fit     build/tune --labels on them, from the shipped values.txt, 5%
             held out; the fitted file is DATA/values-fitted.txt (an
             interrupted fit resumes and plays only the rounds missing)
  6. ab      bench/values_match.py: the fitted file against the shipped one
             at a fixed node count (printed with its interval)

  tools/tune_pipeline/run.py DATA [--seed 33] [--workers 8] [--chunks 230]
                             [--games 100] [--stages gen,merge,label,train,fit,ab]
                             [--fit-positions 11000000] [--jacobian 800000]
                             [--rounds 4] [--blend 0] [--ab-pairs 200] [--ab-nodes 20000]

The defaults make about 10.7 M distinct positions with 8 workers (230
chunks of 100 games each) and fit them in 4 rounds.

DATA is a folder outside the repository. Every stage leaves its result in
DATA and is skipped when that result exists (delete it to redo a stage); the
generator and the labeller also resume inside their stage, chunk by chunk.
Progress and an estimate of the time left are printed as the stages run.
"""
import argparse
import glob
import math
import os
import random
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
PEERS = ["/usr/games/glaurung:nodes 3000", "/usr/games/toga2:depth 3",
         "/usr/games/ethereal-chess:depth 4", "/usr/games/stockfish:nodes 2000"]
T0 = time.time()


def log(text):
    print("[%6.0f s] %s" % (time.time() - T0, text), flush=True)


def run(cmd, **kw):
    log("$ " + " ".join(cmd))
    subprocess.run(cmd, check=True, **kw)


def stage_gen(a):
    out = os.path.join(a.data, "positions")
    os.makedirs(out, exist_ok=True)
    logs = os.path.join(a.data, "logs")
    os.makedirs(logs, exist_ok=True)
    total = a.workers * a.chunks
    have = lambda: sum(1 for w in range(a.workers) for c in range(a.chunks)
                       if os.path.exists(os.path.join(out, "pos-%d-%05d.txt" % (w, c))))
    start = have()
    if start == total:
        return
    procs = []
    for w in range(a.workers):
        cmd = [os.path.join(a.build, "gen_positions"), "--out", out, "--worker", str(w), "--seed", str(a.seed),
               "--chunks", str(a.chunks), "--games", str(a.games), "--values", a.values,
               "--openings", a.openings, "--nodes", a.nodes, "--peer-share", str(a.peer_share)]
        for p in PEERS:
            cmd += ["--peer", p]
        procs.append(subprocess.Popen(cmd, stderr=open(os.path.join(logs, "gen%d.log" % w), "a")))
    t0 = shown = time.time()

    def progress():
        n = have()
        rate = (n - start) / max(1e-9, time.time() - t0)
        left = (total - n) / rate if rate > 0 else float("nan")
        log("gen: %d of %d chunks, about %.0f s left" % (n, total, left))

    while any(p.poll() is None for p in procs):
        time.sleep(1)
        if time.time() - shown >= 30:
            shown = time.time()
            progress()
    progress()
    if any(p.returncode for p in procs):
        sys.exit("gen: a worker failed (see %s)" % logs)


def stage_merge(a):
    out = os.path.join(a.data, "unique.txt")
    if os.path.exists(out):
        return
    seen = set()
    lines = []
    for w in range(a.workers):
        for c in range(a.chunks):
            path = os.path.join(a.data, "positions", "pos-%d-%05d.txt" % (w, c))
            if not os.path.exists(path):
                continue
            with open(path) as f:
                for line in f:
                    fen = line.split(";", 1)[0]
                    if fen not in seen:
                        seen.add(fen)
                        lines.append(line)
    random.Random(a.seed).shuffle(lines)
    with open(out + ".tmp", "w") as f:
        f.writelines(lines)
    os.rename(out + ".tmp", out)
    log("merge: %d distinct positions" % len(lines))


def stage_label(a):
    run([sys.executable, os.path.join(HERE, "label.py"), os.path.join(a.data, "unique.txt"),
         os.path.join(a.data, "labels"), "--workers", str(a.workers), "--mode", a.label_mode])


def read_labels(a):
    rows = []
    for path in sorted(glob.glob(os.path.join(a.data, "labels", "lab-*.txt"))):
        with open(path) as f:
            for line in f:
                fen, cp, result = line.rstrip("\n").split(";")
                rows.append((fen, int(cp), float(result)))
    return rows


def fit_k(rows):
    """The scale K for which 1/(1+exp(-K cp)) predicts the results best (White's side)."""
    sample = rows[:200000]
    def error(k):
        return sum((1 / (1 + math.exp(-k * cp)) - r) ** 2 for _, cp, r in sample) / len(sample)
    lo, hi = 0.0005, 0.02
    for _ in range(40):
        m1, m2 = lo + (hi - lo) / 3, hi - (hi - lo) / 3
        if error(m1) < error(m2):
            hi = m2
        else:
            lo = m1
    k = (lo + hi) / 2
    return k, error(k)


def stage_train(a):
    out = os.path.join(a.data, "train.csv")
    if os.path.exists(out):
        return
    rows = [r for r in read_labels(a) if abs(r[1]) <= 2000]
    k, err = fit_k(rows)
    log("train: %d labelled positions within 20 pawns; K %.5f (squared error to the results %.5f)" %
        (len(rows), k, err))
    with open(out + ".tmp", "w") as f:
        for fen, cp, result in rows:
            black = fen.split()[1] == "b"
            p = 1 / (1 + math.exp(-k * cp))
            p = (1 - a.blend) * p + a.blend * result
            f.write("%s;%.5f\n" % (fen, 1 - p if black else p))
    os.rename(out + ".tmp", out)


def stage_fit(a):
    out = os.path.join(a.data, "values-fitted.txt")
    if os.path.exists(out) and os.path.exists(os.path.join(a.data, "fit.done")):
        return
    # The tuner counts the rounds of each run: a resumed fit plays only the
    # rounds still missing.
    state = os.path.join(a.data, "tune-state")
    done = 0
    if os.path.exists(os.path.join(state, "round.txt")):
        with open(os.path.join(state, "round.txt")) as f:
            done = int(f.read().split()[0])
    if done < a.rounds:
        run([os.path.join(a.build, "tune"), "--labels", "--hold-out", "20", "--threads", str(a.workers),
             "--state", state, "--out", out, "--start", a.values,
             "--rounds", str(a.rounds - done), "--positions", str(a.fit_positions),
             "--jacobian-positions", str(a.jacobian), "--min-touches", str(a.min_touches),
             "--reg", "1e-7", os.path.join(a.data, "train.csv")],
            stderr=open(os.path.join(a.data, "logs", "fit.log"), "a"))
    open(os.path.join(a.data, "fit.done"), "w").close()


def stage_ab(a):
    log("ab: load average %.1f %.1f %.1f at the start" % os.getloadavg())
    run([sys.executable, os.path.join(ROOT, "bench", "values_match.py"), os.path.join(a.data, "values-fitted.txt"),
         "--base", a.values, "--engine", os.path.join(a.build, "velmordex_x64_popcnt"), "--pairs", str(a.ab_pairs), "--cores", str(a.workers), "--nodes", str(a.ab_nodes)])
    log("ab: load average %.1f %.1f %.1f at the end" % os.getloadavg())


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("data")
    ap.add_argument("--seed", type=int, default=33)
    ap.add_argument("--workers", type=int, default=8)
    ap.add_argument("--chunks", type=int, default=230, help="chunks per generator worker")
    ap.add_argument("--games", type=int, default=100, help="games per chunk")
    ap.add_argument("--nodes", default="150-700", help="the engine's nodes a move, LO-HI")
    ap.add_argument("--peer-share", type=float, default=0.08)
    ap.add_argument("--values", default=os.path.join(ROOT, "values.txt"))
    ap.add_argument("--openings", default=os.path.join(ROOT, "tests", "data", "openings", "openings.epd"))
    ap.add_argument("--label-mode", default="eval", help="eval or depth:N")
    ap.add_argument("--blend", type=float, default=0.0)
    ap.add_argument("--fit-positions", type=int, default=11000000)
    ap.add_argument("--jacobian", type=int, default=800000)
    ap.add_argument("--min-touches", type=int, default=500)
    ap.add_argument("--rounds", type=int, default=4)
    ap.add_argument("--ab-pairs", type=int, default=200)
    ap.add_argument("--ab-nodes", type=int, default=20000)
    ap.add_argument("--stages", default="gen,merge,label,train,fit,ab")
    ap.add_argument("--build", default=os.path.join(ROOT, "build"), help="the folder of gen_positions and tune")
    a = ap.parse_args()
    a.data = os.path.abspath(a.data)
    os.makedirs(os.path.join(a.data, "logs"), exist_ok=True)
    stages = {"gen": stage_gen, "merge": stage_merge, "label": stage_label, "train": stage_train,
              "fit": stage_fit, "ab": stage_ab}
    for name in a.stages.split(","):
        t = time.time()
        log("stage %s" % name)
        stages[name](a)
        log("stage %s done in %.0f s" % (name, time.time() - t))


if __name__ == "__main__":
    sys.exit(main())
