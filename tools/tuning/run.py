#!/usr/bin/env python3
"""Makes values.txt, the engine's parameter file, stage by stage in one
folder DATA (outside the repository):

  tools/tuning/run.py DATA [--stages gen,merge,label,train,fit,ab] [options]

Every stage leaves its result in DATA and is skipped when that result exists
(delete it to redo the stage); the generator, the labeller, the fits and the
prune counts also resume inside their stage. Progress and an estimate of the
time left are printed as the stages run. The stages run in the order given.

The fit to stockfish's judgement (the default stages):
  gen      games at a low node count (build/gen_positions, --workers at
           once): quiet positions with their game results, in chunks
  merge    the chunks' positions, each once (first occurrence), shuffled
           with the seed: DATA/unique.txt
  label    stockfish's static evaluation of every position
           (tools/tuning/label.py, one stockfish per worker)
  train    the labels turned into win probabilities for the side to move:
           p = 1 / (1 + exp(-K * cp)), K fitted so that p predicts the
           games' results best; positions beyond 20 pawns dropped;
           --blend B mixes in the game result: (1 - B) p + B result;
           DATA/train.csv
  fit      build/tune --labels on them, from --values, 5% held out; the
           fitted file is DATA/values-fitted.txt (an interrupted fit
           resumes and plays only the rounds missing)
  ab       bench/values_match.py: the fitted file against --values at a
           fixed node count (printed with its interval)

The prune statistics (a stage of its own, not among the defaults):
  prune    build/velmordex_prune_stats, the engine with counters of its
           reduced searches, plays --prune-games self-play games at
           --prune-nodes a move with --prune-values, --workers at once
           (counts in DATA/prune/, resumed by chunks); then
           DATA/values-pruned.txt is that file with only its prune
           statistics replaced, the hits of the --prune-hit kind.
           tools/tuning/prune_stats.py does the same step by step
           (gather, write) and shows how the rates spread
           (show --dir DATA/prune).

The older fit to game results (not among the defaults):
  games    tools/tuning/gen_training.sh: chunks of --game-size games
           (tools/tuning/gen_games.py: the engine with --values against
           itself, stockfish at a low skill level, glaurung and toga2,
           whichever are installed, at --game-nodes a move, toga2 at
           --game-depth; stockfish checks the rules), --workers at once,
           each turned into training lines by the engine's "pgneval"
           (tools/tuning/pgn_to_training.sh), until DATA/games/ holds
           --game-chunks chunks. Its games draw on the clock, not --seed.
  gamefit  build/tune on those games' results, from the built-in values
           (every tenth game held out): DATA/values-games.txt

The defaults make about 10.7 M distinct positions with 8 workers (230
chunks of 100 games each) and fit them in 4 rounds. The same --seed and
--workers give the same positions; the fit's measured coefficients vary a
little from run to run.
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
sys.path.insert(0, os.path.dirname(HERE))
from built import require  # noqa: E402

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


def tune_rounds(a, state, out, done_mark, args):
    """Runs build/tune with args until state holds a.rounds rounds, then marks
    the stage done. The tuner counts the rounds of each run: a resumed fit
    plays only the rounds still missing."""
    if os.path.exists(out) and os.path.exists(done_mark):
        return
    done = 0
    if os.path.exists(os.path.join(state, "round.txt")):
        with open(os.path.join(state, "round.txt")) as f:
            done = int(f.read().split()[0])
    if done < a.rounds:
        run([os.path.join(a.build, "tune"), "--threads", str(a.workers), "--state", state, "--out", out,
             "--rounds", str(a.rounds - done)] + args,
            stderr=open(os.path.join(a.data, "logs", os.path.basename(done_mark).replace(".done", ".log")), "a"))
    open(done_mark, "w").close()


def stage_fit(a):
    tune_rounds(a, os.path.join(a.data, "tune-state"), os.path.join(a.data, "values-fitted.txt"),
                os.path.join(a.data, "fit.done"),
                ["--labels", "--hold-out", "20", "--start", a.values, "--positions", str(a.fit_positions),
                 "--jacobian-positions", str(a.jacobian), "--min-touches", str(a.min_touches),
                 "--reg", "1e-7", os.path.join(a.data, "train.csv")])


def stage_ab(a):
    log("ab: load average %.1f %.1f %.1f at the start" % os.getloadavg())
    run([sys.executable, os.path.join(ROOT, "bench", "values_match.py"), os.path.join(a.data, "values-fitted.txt"),
         "--base", a.values, "--engine", os.path.join(a.build, "velmordex_x64_popcnt"), "--pairs", str(a.ab_pairs),
         "--cores", str(a.workers), "--nodes", str(a.ab_nodes), "--openings", a.openings])
    log("ab: load average %.1f %.1f %.1f at the end" % os.getloadavg())


def stage_prune(a):
    out = os.path.join(a.data, "values-pruned.txt")
    if os.path.exists(out):
        return
    values = a.prune_values or os.path.join(a.data, "values-fitted.txt")
    if not os.path.exists(values):
        sys.exit("prune: no %s (run the fit stage first, or name a file with --prune-values)" % values)
    tool = os.path.join(HERE, "prune_stats.py")
    counts = os.path.join(a.data, "prune")
    run([sys.executable, tool, "gather", "--dir", counts, "--games", str(a.prune_games),
         "--nodes", str(a.prune_nodes), "--workers", str(a.workers), "--values", values,
         "--engine", os.path.join(a.build, "velmordex_prune_stats"), "--openings", a.openings,
         "--seed", str(a.seed)])
    run([sys.executable, tool, "write", "--dir", counts, "--values", values, "--out", out, "--hit", a.prune_hit])


def stage_games(a):
    games = os.path.join(a.data, "games")
    have = len(glob.glob(os.path.join(games, "games-*.pgn")))
    # With no chunk missing the script only converts the chunks not yet converted.
    run(["sh", os.path.join(HERE, "gen_training.sh"), games, str(max(0, a.game_chunks - have)),
         str(a.game_size), str(a.workers), "--engine", os.path.join(a.build, "velmordex_x64_popcnt"),
         "--values", a.values, "--nodes", str(a.game_nodes), "--depth", str(a.game_depth),
         "--openings", a.openings])


def stage_gamefit(a):
    csv = sorted(glob.glob(os.path.join(a.data, "games", "games-*.csv")))
    if not csv:
        sys.exit("gamefit: no training lines in %s (run the games stage first)" % os.path.join(a.data, "games"))
    tune_rounds(a, os.path.join(a.data, "games-state"), os.path.join(a.data, "values-games.txt"),
                os.path.join(a.data, "gamefit.done"),
                ["--jacobian-positions", str(a.game_jacobian), "--min-touches", str(a.game_min_touches),
                 "--reg", "1e-7"] + csv)


class HelpFormatter(argparse.RawDescriptionHelpFormatter):
    """The description as written; every option with its default, a path in
    the repository named from the repository's root."""

    def _get_help_string(self, action):
        if action.default is None or action.default is argparse.SUPPRESS or "--help" in action.option_strings:
            return action.help
        default = action.default
        if isinstance(default, str) and default.startswith(ROOT + os.sep):
            default = "the repository's " + os.path.relpath(default, ROOT)
        return "%s (default %s)" % (action.help, default)


STAGES = {"gen": stage_gen, "merge": stage_merge, "label": stage_label, "train": stage_train,
          "fit": stage_fit, "ab": stage_ab, "prune": stage_prune, "games": stage_games,
          "gamefit": stage_gamefit}
# The programs of the build each stage runs.
PROGRAMS = {"gen": ["gen_positions"], "fit": ["tune"], "ab": ["velmordex_x64_popcnt"],
            "prune": ["velmordex_prune_stats"], "games": ["velmordex_x64_popcnt"], "gamefit": ["tune"]}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=HelpFormatter)
    ap.add_argument("data", metavar="DATA", help="the folder of every stage's results (created when missing)")
    g = ap.add_argument_group("every stage")
    g.add_argument("--stages", metavar="LIST", default="gen,merge,label,train,fit,ab",
                   help="comma-separated, of " + ", ".join(STAGES))
    g.add_argument("--workers", metavar="N", type=int, default=8,
                   help="processes at once: generator workers, stockfish labellers, tuner threads, "
                        "A/B, prune and training games at a time")
    g.add_argument("--seed", metavar="S", type=int, default=33,
                   help="draws the generator's games and the merge's shuffle (with the same --workers "
                        "the same positions); the prune games mix it with the clock")
    g.add_argument("--values", metavar="FILE", default=os.path.join(ROOT, "values.txt"),
                   help="the starting file: the generator's and the training games' engine plays "
                        "with it, the fit starts from it, the A/B plays against it")
    g.add_argument("--openings", metavar="EPD", default=os.path.join(ROOT, "tests", "data", "openings", "openings.epd"),
                   help="start positions of every stage's games (random plies follow)")
    g.add_argument("--build", metavar="DIR", default=os.path.join(ROOT, "build"),
                   help="the folder of gen_positions, tune and the engine's programs")
    g = ap.add_argument_group("gen")
    g.add_argument("--chunks", metavar="C", type=int, default=230, help="chunks per generator worker")
    g.add_argument("--games", metavar="G", type=int, default=100, help="games per chunk")
    g.add_argument("--nodes", metavar="LO-HI", default="150-700", help="the engine's nodes a move, LO-HI")
    g.add_argument("--peer-share", metavar="P", type=float, default=0.08,
                   help="share of the games against the installed peers (glaurung at 3000 nodes, toga2 at "
                        "depth 3, ethereal-chess at depth 4, stockfish at 2000 nodes)")
    g = ap.add_argument_group("label and train")
    g.add_argument("--label-mode", metavar="MODE", default="eval",
                   help="eval (stockfish's static evaluation) or depth:N (its search of depth N)")
    g.add_argument("--blend", metavar="B", type=float, default=0.0, help="weight B of the game result in the target")
    g = ap.add_argument_group("fit and gamefit")
    g.add_argument("--rounds", metavar="R", type=int, default=4, help="tuning rounds in all (a resumed fit plays the rest)")
    g.add_argument("--fit-positions", metavar="N", type=int, default=11000000, help="fit: positions read from train.csv")
    g.add_argument("--jacobian", metavar="N", type=int, default=800000, help="fit: positions whose Jacobian is measured")
    g.add_argument("--min-touches", metavar="M", type=int, default=500, help="fit: positions that must read a number before it moves")
    g = ap.add_argument_group("ab")
    g.add_argument("--ab-pairs", metavar="N", type=int, default=200, help="openings, each played with both colours")
    g.add_argument("--ab-nodes", metavar="N", type=int, default=20000, help="nodes a move of both sides")
    g = ap.add_argument_group("prune")
    g.add_argument("--prune-values", metavar="FILE",
                   help="the file searched with and completed (default DATA/values-fitted.txt)")
    g.add_argument("--prune-games", metavar="N", type=int, default=400, help="self-play games counted")
    g.add_argument("--prune-nodes", metavar="N", type=int, default=100000, help="nodes a move")
    g.add_argument("--prune-hit", metavar="KIND", choices=["best", "cutoff", "failhigh"], default="best",
                   help="what counts as a hit: best (the move became the node's best move), cutoff (it "
                        "cut the node off) or failhigh (its reduced search scored above the best score)")
    g = ap.add_argument_group("games and gamefit")
    g.add_argument("--game-chunks", metavar="C", type=int, default=50, help="chunks of training games in DATA/games/")
    g.add_argument("--game-size", metavar="G", type=int, default=300, help="games per chunk")
    g.add_argument("--game-nodes", metavar="N", type=int, default=6000, help="nodes a move of the engine, stockfish and glaurung")
    g.add_argument("--game-depth", metavar="D", type=int, default=5, help="toga2's depth a move")
    g.add_argument("--game-jacobian", metavar="N", type=int, default=2000000, help="gamefit: positions whose Jacobian is measured")
    g.add_argument("--game-min-touches", metavar="M", type=int, default=1000,
                   help="gamefit: positions that must read a number before it moves")
    a = ap.parse_args()
    stages = a.stages.split(",")
    unknown = [name for name in stages if name not in STAGES]
    if unknown:
        ap.error("unknown stage %s (the stages: %s)" % (", ".join(unknown), ", ".join(STAGES)))
    if a.workers < 1:
        ap.error("--workers must be at least 1")
    require("tools/tuning/run.py", *sorted({os.path.join(a.build, p) for name in stages for p in PROGRAMS.get(name, [])}))
    a.data = os.path.abspath(a.data)
    os.makedirs(os.path.join(a.data, "logs"), exist_ok=True)
    for name in stages:
        t = time.time()
        log("stage %s" % name)
        STAGES[name](a)
        log("stage %s done in %.0f s" % (name, time.time() - t))


if __name__ == "__main__":
    sys.exit(main())
