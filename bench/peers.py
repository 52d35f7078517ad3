#!/usr/bin/env python3
"""Velmordex measured side by side with Debian's engines. Every measurement
runs one fresh process, the programs take turns in an order rotated each
round, and the tables give medians over the rounds. The load average is
printed before every table: wall times mean little above about 1 per core.

Tables:
  perft       leaves per second at the start position (stockfish "go perft",
              ethereal-chess "perft", polyglot "perft"); wall time of the
              process minus its start-up time
  search      "go depth D" on bench/positions.epd: total wall time and nodes
              per second, one thread, 16 MB hash (toga2: its minimum 4 MB is
              below 16, so 16 too), and the nodes-per-second ratio of each
              peer to velmordex_x64_popcnt
  start-up    milliseconds to "readyok" and resident memory there after
              "setoption name Hash value N" for N = 1, 16, 64, 256, 1024
  callgrind   instructions per node of the searches (velmordex and the peers),
              instructions per full evaluation (EvaluatePosition over the
              evaluation corpus) and the top functions of velmordex's search

  bench/peers.py [--bindir build] [--rounds 3] [--depths 8 10 12]
                 [--positions 30] [--only perft,search,startup,callgrind]
                 [--values FILE]

Velmordex searches with its built-in values unless --values names a parameter
file (e.g. the shipped values.txt), which is copied into the scratch folder the
programs run in: the tuned values make most terms non-zero and change the trees.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(REPO, "tests", "tools"))
sys.path.insert(0, os.path.join(REPO, "tools"))
from built import require  # noqa: E402
from transcript import command_for  # noqa: E402
from process_memory import resident_kb  # noqa: E402

STARTPOS = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
PERFT_DEPTH, PERFT_LEAVES = 6, 119060324
HASH_SIZES = [1, 16, 64, 256, 1024]


def find(name):
    return shutil.which(name) or (os.path.exists("/usr/games/" + name) and "/usr/games/" + name) or None


def load():
    return "load average %.2f %.2f %.2f (%d cores)" % (os.getloadavg() + (os.cpu_count(),))


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def rotated(items, round_no):
    k = round_no % len(items)
    return items[k:] + items[:k]


class Uci:
    """A UCI engine: how to start it and the options of a fair search."""

    def __init__(self, name, argv, options, ours=False):
        self.name, self.argv, self.options, self.ours = name, argv, options, ours

    def setup(self, hash_mb):
        lines = ["uci"] + ["setoption name %s value %s" % kv for kv in self.options]
        lines.append("setoption name Hash value %d" % hash_mb)
        return lines


def engines(bindir):
    """Velmordex's popcnt program and every peer that is installed."""
    found = []
    ours = os.path.join(bindir, "velmordex_x64_popcnt")
    if os.path.exists(ours):
        found.append(Uci("velmordex_x64_popcnt", command_for(ours), [("OwnBook", "false")], ours=True))
    peers = [("toga2", [("OwnBook", "false")]), ("glaurung", [("Threads", "1"), ("OwnBook", "false")]),
             ("ethereal-chess", [("Threads", "1")]), ("stockfish", [("Threads", "1")])]
    for name, options in peers:
        exe = find(name)
        if exe:
            found.append(Uci(name, [exe], options))
        else:
            print("(%s is not installed: apt-get install %s)" % (name, name))
    return found


def run_until(argv, lines, done, workdir, timeout=900):
    """Starts argv, writes the lines, reads until done(line) is true; returns
    (seconds from start to that line, lines read, pid status at that line)."""
    start = time.perf_counter()
    p = subprocess.Popen(argv, cwd=workdir, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True)
    p.stdin.write("".join(l + "\n" for l in lines))
    p.stdin.flush()
    out, elapsed, rss = [], None, None
    deadline = start + timeout
    for line in p.stdout:
        out.append(line.rstrip("\n"))
        if done(line):
            elapsed = time.perf_counter() - start
            rss = resident_kb(p.pid)
            break
        if time.perf_counter() > deadline:
            break
    stop_engine(p)
    return elapsed, out, rss


def stop_engine(p):
    """Asks the engine process p to quit and waits for it, killing it when
    it has not ended within 30 seconds."""
    try:
        p.stdin.write("quit\n")
        p.stdin.close()
    except OSError:
        pass
    try:
        p.wait(timeout=30)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()


def startup_seconds(argv, workdir, uci=True):
    lines = ["uci", "isready"] if uci else ["isready"]
    t, _, _ = run_until(argv, lines, lambda l: l.startswith("readyok"), workdir, 60)
    return t or 0.0


# ---------------------------------------------------------------------------
# perft


def perft_table(args, workdir):
    fen = STARTPOS
    runners = []
    ours = os.path.join(args.bindir, "velmordex_x64_popcnt")
    if os.path.exists(ours):
        runners.append(("velmordex_x64_popcnt", command_for(ours),
                        ["position fen " + fen, "perft %d" % PERFT_DEPTH], r"^total moves = (\d+)"))
    sf, eth, pg = find("stockfish"), find("ethereal-chess"), find("polyglot")
    if sf:
        runners.append(("stockfish", [sf], ["position fen " + fen, "go perft %d" % PERFT_DEPTH],
                        r"^Nodes searched: (\d+)"))
    if eth:
        runners.append(("ethereal-chess", [eth], ["uci", "position fen " + fen, "perft %d" % PERFT_DEPTH],
                        r"^(\d+)$"))
    if pg:
        runners.append(("polyglot", [pg, "perft", "-fen", fen, "-max-depth", str(PERFT_DEPTH)], [],
                        r"^depth= *%d .*leafnodes= *(\d+)" % PERFT_DEPTH))
    base = {name: [] for name, *_ in runners}
    rates = {name: [] for name, *_ in runners}
    for r in range(args.rounds):
        for name, argv, lines, pattern in rotated(runners, r):
            if name != "polyglot":
                base[name].append(startup_seconds(argv, workdir, uci=name != "stockfish"))
            rx = re.compile(pattern)
            t, out, _ = run_until(argv, lines, lambda l: rx.search(l.strip()) is not None, workdir)
            leaves = [int(m.group(1)) for m in (rx.search(l.strip()) for l in out) if m]
            if t and leaves and leaves[-1] == PERFT_LEAVES:
                rates[name].append(PERFT_LEAVES / max(t - (base[name][-1] if base[name] else 0), 1e-3))
            else:
                print("warning: %s perft %d gave %s" % (name, PERFT_DEPTH, leaves[-1:] or "nothing"))
    print("\nperft, start position depth %d (%d leaves); %s" % (PERFT_DEPTH, PERFT_LEAVES, load()))
    print("%-22s %14s %10s" % ("program", "leaves/s", "ratio"))
    ref = median(rates.get("velmordex_x64_popcnt", []))
    for name, *_ in runners:
        m = median(rates[name])
        print("%-22s %14s %10s" % (name, "%.1f M" % (m / 1e6) if m else "-",
                                   "%.2f" % (m / ref) if m and ref else "-"))


# ---------------------------------------------------------------------------
# search


def positions(limit):
    with open(os.path.join(HERE, "positions.epd")) as f:
        fens = [l.strip() for l in f if l.strip()]
    return fens[:limit]


def search_once(engine, fen, depth, workdir):
    """(wall seconds, nodes) of one "go depth" search in a fresh process;
    the wall time runs from "go" (after "readyok") to "bestmove"."""
    lines = engine.setup(16) + ["isready"]
    p = subprocess.Popen(engine.argv, cwd=workdir, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True)
    p.stdin.write("".join(l + "\n" for l in lines))
    p.stdin.flush()
    nodes, t0, wall = 0, None, None
    for line in p.stdout:
        if line.startswith("readyok") and t0 is None:
            p.stdin.write("position fen %s\ngo depth %d\n" % (fen, depth))
            p.stdin.flush()
            t0 = time.perf_counter()
        elif line.startswith("info"):
            m = re.search(r"\bnodes (\d+)", line)
            if m:
                nodes = int(m.group(1))
        elif line.startswith("bestmove"):
            wall = time.perf_counter() - t0
            break
    stop_engine(p)
    return wall, nodes


def search_table(args, workdir):
    engs = engines(args.bindir)
    fens = positions(args.positions)
    for depth in args.depths:
        walls = {e.name: [] for e in engs}
        nodes = {e.name: [] for e in engs}
        for r in range(args.rounds):
            total = {e.name: [0.0, 0] for e in engs}
            for i, fen in enumerate(fens):
                for e in rotated(engs, r + i):
                    w, n = search_once(e, fen, depth, workdir)
                    total[e.name][0] += w or 0
                    total[e.name][1] += n
            for e in engs:
                walls[e.name].append(total[e.name][0])
                nodes[e.name].append(total[e.name][1])
        print("\nsearch, go depth %d on %d positions, medians of %d rounds; %s"
              % (depth, len(fens), args.rounds, load()))
        print("%-22s %10s %12s %12s %12s" % ("program", "wall s", "nodes", "nodes/s", "nps ratio"))
        nps = {n: median([nd / w for nd, w in zip(nodes[n], walls[n]) if w]) for n in walls}
        ref = nps.get("velmordex_x64_popcnt")
        for e in engs:
            n = e.name
            print("%-22s %10.2f %12d %12.0f %12s" % (n, median(walls[n]), median(nodes[n]), nps[n] or 0,
                                                     "%.2f" % (nps[n] / ref) if ref and nps[n] else "-"))


# ---------------------------------------------------------------------------
# start-up


def startup_table(args, workdir):
    progs = []
    for v in ["x64_popcnt_mp", "x64_mp", "x64_popcnt", "x64", "x86"]:
        exe = os.path.join(args.bindir, "velmordex_" + v)
        if os.path.exists(exe):
            progs.append(Uci("velmordex_" + v, command_for(exe), [("OwnBook", "false")], ours=True))
    progs += [e for e in engines(args.bindir) if not e.ours]
    ms = {(p.name, h): [] for p in progs for h in HASH_SIZES}
    rss = {(p.name, h): [] for p in progs for h in HASH_SIZES}
    rounds = max(args.rounds, 5)
    for r in range(rounds):
        for h in HASH_SIZES:
            for p in rotated(progs, r):
                t, _, kb = run_until(p.argv, p.setup(h) + ["isready"], lambda l: l.startswith("readyok"),
                                     workdir, 120)
                ms[(p.name, h)].append(t * 1000 if t else None)
                rss[(p.name, h)].append(kb)
    print("\nstart-up to \"readyok\" after \"setoption name Hash value N\": ms / resident MB, medians of %d; %s"
          % (rounds, load()))
    print("%-24s" % "program" + "".join("%16s" % ("Hash %d" % h) for h in HASH_SIZES))
    for p in progs:
        cells = []
        for h in HASH_SIZES:
            t, kb = median(ms[(p.name, h)]), median(rss[(p.name, h)])
            cells.append("%16s" % ("%.0f / %.0f" % (t, kb / 1024) if t and kb else "-"))
        print("%-24s" % p.name + "".join(cells))
    # The OpenMP programs against their sequential twins, over all hash sizes.
    for mp, seq in [("velmordex_x64_popcnt_mp", "velmordex_x64_popcnt"), ("velmordex_x64_mp", "velmordex_x64")]:
        pairs = [(median(ms[(mp, h)]), median(ms[(seq, h)])) for h in HASH_SIZES if (mp, h) in ms and (seq, h) in ms]
        pairs = [(a, b) for a, b in pairs if a and b]
        if pairs:
            ratio = statistics.geometric_mean([a / b for a, b in pairs])
            print("%s against %s, geometric mean over the hash sizes: %.2fx" % (mp, seq, ratio))


# ---------------------------------------------------------------------------
# callgrind


def callgrind(argv, lines, workdir, extra=(), done=None):
    """Runs argv under callgrind, writes the lines and, when done is given,
    keeps the input open until done(line) (some engines stop searching at
    the end of their input); returns (instructions, output, profile file)."""
    out = os.path.join(workdir, "cg.%d.out" % time.monotonic_ns())
    errfile = os.path.join(workdir, "cg.err")
    with open(errfile, "w") as err:
        p = subprocess.Popen(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + list(extra) + argv,
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=err, text=True, cwd=workdir)
        p.stdin.write("".join(l + "\n" for l in lines))
        p.stdin.flush()
        got = []
        if done:
            for line in p.stdout:
                got.append(line.rstrip("\n"))
                if done(line):
                    break
        try:
            p.stdin.write("quit\n")
            p.stdin.close()
        except OSError:
            pass
        got += p.stdout.read().splitlines()
        p.wait(timeout=7200)
    with open(errfile) as f:
        m = re.search(r"Collected : (\d+)", f.read())
    return (int(m.group(1)) if m else 0), "\n".join(got), out


def last_nodes(stdout):
    nodes = 0
    for line in stdout.splitlines():
        m = re.search(r"\bnodes (\d+)", line)
        if line.startswith("info") and m:
            nodes = int(m.group(1))
    return nodes


def top_functions(outfile, count):
    p = subprocess.run(["callgrind_annotate", "--inclusive=no", outfile], capture_output=True, text=True)
    rows = []
    for line in p.stdout.splitlines():
        m = re.match(r"\s*([\d,]+) \(\s*([\d.]+)%\)\s+\S*?:(.*?) \[", line)
        if m and "PROGRAM TOTALS" not in line:
            rows.append((m.group(1), m.group(2), m.group(3)))
    return rows[:count]


def callgrind_table(args, workdir):
    if not shutil.which("valgrind"):
        print("\ncallgrind: valgrind is not installed")
        return
    fens = positions(args.callgrind_positions)
    print("\ncallgrind, go depth %d on the first %d positions (instruction counts: repeatable); %s"
          % (args.callgrind_depth, len(fens), load()))
    print("%-22s %14s %12s %12s" % ("program", "instructions", "nodes", "per node"))
    ours_out = []
    for e in engines(args.bindir):
        total_ir = total_nodes = 0
        if e.ours:
            # Only the searches: collection is on inside the search driver.
            extra = ["--collect-atstart=no", "--toggle-collect=ThinkDepth*"]
            base = spread = 0
        else:
            extra = []
            # Twice: a start-up that differs between runs says the
            # subtraction below cannot be trusted.
            starts = [callgrind(e.argv, e.setup(16) + ["isready"], workdir, (), lambda l: l.startswith("readyok"))[0]
                      for _ in range(2)]
            base = min(starts)
            spread = max(starts) - base
        for fen in fens:
            lines = e.setup(16) + ["isready", "position fen " + fen, "go depth %d" % args.callgrind_depth]
            ir, stdout, out = callgrind(e.argv, lines, workdir, extra, lambda l: l.startswith("bestmove"))
            nodes = last_nodes(stdout)
            if ir and nodes:
                total_ir += ir - base
                total_nodes += nodes
            if e.ours:
                ours_out.append(out)
        if total_ir <= 0 or spread * len(fens) > total_ir // 10:
            # The start-up subtracted above is not repeatable under callgrind
            # (glaurung's took 4.4 G instructions in one run, 7.9 G in the
            # next): when its spread over the searches could move the figure
            # by a tenth, no per-node figure is given.
            print("%-22s %14s %12d %12s   start-up not repeatable under callgrind" % (e.name, "-", total_nodes, "-"))
            continue
        print("%-22s %14d %12d %12s" % (e.name, total_ir, total_nodes,
                                         "%.0f" % (total_ir / total_nodes) if total_nodes else "-"))
    bench = os.path.join(args.bindir, "eval_bench_popcnt")
    corpus = os.path.join(REPO, "tests", "data", "eval_corpus.fen")
    if os.path.exists(bench):
        ir, _, _ = callgrind([bench, corpus, "0", "1"], [], workdir,
                             ["--collect-atstart=no", "--toggle-collect=EvaluatePosition*"])
        with open(os.path.join(workdir, "cg.err")) as f:
            m = re.search(r"(\d+) evaluations in", f.read())
        if ir and m:
            print("instructions per full evaluation (EvaluatePosition over the %s corpus positions, fresh "
                  "pawn hash): %.0f" % (m.group(1), ir / int(m.group(1))))
    if ours_out:
        # The first position's profile stands for the others.
        print("top functions of velmordex_x64_popcnt's search (exclusive instructions, first position):")
        for ir, pct, fn in top_functions(ours_out[0], args.top):
            print("  %6s%%  %s" % (pct, fn.strip()))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bindir", default=os.path.join(REPO, "build"))
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--depths", type=int, nargs="+", default=[8, 10, 12])
    ap.add_argument("--positions", type=int, default=30)
    ap.add_argument("--callgrind-depth", type=int, default=7)
    ap.add_argument("--callgrind-positions", type=int, default=6)
    ap.add_argument("--top", type=int, default=15)
    ap.add_argument("--only", default="perft,search,startup,callgrind")
    ap.add_argument("--values", help="parameter file velmordex reads as values.txt")
    args = ap.parse_args()
    args.bindir = os.path.abspath(args.bindir)
    ours = os.path.join(args.bindir, "velmordex_x64_popcnt")
    require("bench/peers.py", ours)
    parts = args.only.split(",")
    workdir = tempfile.mkdtemp(prefix="vmx_peers_")
    if args.values:
        shutil.copy(args.values, os.path.join(workdir, "values.txt"))
    print("velmordex against its peers (%s); %s"
          % ("values from " + args.values if args.values else "built-in values", load()))
    try:
        if "perft" in parts:
            perft_table(args, workdir)
        if "search" in parts:
            search_table(args, workdir)
        if "startup" in parts:
            startup_table(args, workdir)
        if "callgrind" in parts:
            callgrind_table(args, workdir)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
