#!/usr/bin/env python3
"""CPU-time speed of builds of the engine side by side (an A/B of two
versions of the code), with an identical copy of the first (A/A) for the
noise, and optionally Debian's peers.

Every search is "go depth D" in a fresh process, one thread, 16 MB hash
(--hash);
the programs take turns in an order rotated for every position and round.
The time is the processor time the process spent from "readyok" to
"bestmove" (/proc/PID/task/*/schedstat, nanoseconds), so a loaded machine
costs waiting, not figures; the caches it shares with other processes still
count, hence the A/A copy. The load average is printed with every round.

  bench/speed_ab.py --program A=build/velmordex_x64_popcnt
                    [--program B=other/velmordex_x64_popcnt ...]
                    [--peers toga2,glaurung] [--no-aa] [--depth 12]
                    [--positions 16] [--rounds 3] [--values FILE] [--cpu N]
                    [--hash MB]

Per program: total nodes, processor seconds, nodes per second, the ratio of
its total rate to the first program's, the median over the positions of the
per-position ratio, and the ratio of each round. A change is worth keeping
when its ratio beats the A/A ratio's distance from 1 in more than one run.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "tools"))
from transcript import command_for  # noqa: E402
from peers import find, load, stop_engine  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tools"))
from built import require  # noqa: E402


def cpu_ns(pid):
    """Processor time of every thread of process pid so far, in ns."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total += int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return total


class Program:
    def __init__(self, name, argv, options):
        self.name, self.argv, self.options = name, argv, options


def peer(name):
    exe = find(name)
    if not exe:
        sys.exit("%s is not installed (make bench-deps)" % name)
    options = {"toga2": [("OwnBook", "false")], "glaurung": [("Threads", "1"), ("OwnBook", "false")]}
    return Program(name, [exe], options.get(name, [("Threads", "1")]))


def search(prog, fen, depth, workdir, cpu, hash_mb):
    """(nodes, processor seconds) of one search in a fresh process, on
    processor cpu alone when it is given."""
    lines = ["uci"] + ["setoption name %s value %s" % kv for kv in prog.options]
    lines += ["setoption name Hash value %d" % hash_mb, "isready"]
    p = subprocess.Popen(prog.argv, cwd=workdir, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True,
                         preexec_fn=(lambda: os.sched_setaffinity(0, {cpu})) if cpu is not None else None)
    p.stdin.write("".join(l + "\n" for l in lines))
    p.stdin.flush()
    nodes, start, spent = 0, None, None
    for line in p.stdout:
        if line.startswith("readyok") and start is None:
            start = cpu_ns(p.pid)
            p.stdin.write("position fen %s\ngo depth %d\n" % (fen, depth))
            p.stdin.flush()
        elif line.startswith("info"):
            m = re.search(r"\bnodes (\d+)", line)
            if m:
                nodes = int(m.group(1))
        elif line.startswith("bestmove"):
            spent = (cpu_ns(p.pid) - start) / 1e9
            break
    stop_engine(p)
    if spent is None:
        sys.exit("%s gave no bestmove for %s" % (prog.name, fen))
    return nodes, spent


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--program", action="append", required=True, metavar="NAME=PATH")
    ap.add_argument("--peers", default="", help="comma-separated: toga2, glaurung, ethereal-chess, stockfish")
    ap.add_argument("--no-aa", action="store_true", help="no identical copy of the first program")
    ap.add_argument("--depth", type=int, default=12)
    ap.add_argument("--positions", type=int, default=16)
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--values", help="parameter file the engine's builds search with")
    ap.add_argument("--hash", type=int, default=16, help="hash table size in MB of every program")
    ap.add_argument("--cpu", type=int, help="run every search on this processor: the cores of a virtual "
                    "machine differ in speed, and a search that moves between them takes their mix")
    args = ap.parse_args()
    paths = [given.partition("=")[2] for given in args.program]
    if not all(paths):
        ap.error("--program takes NAME=PATH")
    require("bench/speed_ab.py", *paths)
    if args.values and not os.path.isfile(args.values):
        sys.exit("%s: no such parameter file" % args.values)

    workdir = tempfile.mkdtemp(prefix="vmx_speed_")
    if args.values:
        shutil.copy(args.values, os.path.join(workdir, "values.txt"))
    progs = []
    for given in args.program:
        name, _, path = given.partition("=")
        # Each build runs from its own copy in the scratch folder, the A/A
        # copy included, so no two programs share a file's page cache.
        copy = os.path.join(workdir, "prog_" + name)
        shutil.copy(path, copy)
        progs.append(Program(name, command_for(copy), [("OwnBook", "false")]))
        if len(progs) == 1 and not args.no_aa:
            shutil.copy(path, copy + "_aa")
            progs.append(Program(name + "_AA", command_for(copy + "_aa"), [("OwnBook", "false")]))
    for name in filter(None, args.peers.split(",")):
        progs.append(peer(name))

    with open(os.path.join(HERE, "positions.epd")) as f:
        fens = [l.strip() for l in f if l.strip()][:args.positions]
    print("depth %d, %d positions, %d rounds, values %s, processor %s; start %s"
          % (args.depth, len(fens), args.rounds, args.values or "built-in",
             "any" if args.cpu is None else args.cpu, load()), flush=True)

    # results[name][round][position] = (nodes, seconds)
    results = {p.name: [[None] * len(fens) for _ in range(args.rounds)] for p in progs}
    for r in range(args.rounds):
        for i, fen in enumerate(fens):
            k = (r * len(fens) + i) % len(progs)
            for prog in progs[k:] + progs[:k]:
                results[prog.name][r][i] = search(prog, fen, args.depth, workdir, args.cpu, args.hash)
        print("round %d done, %s" % (r + 1, load()), flush=True)

    def rate(cells):
        return sum(n for n, _ in cells) / max(1e-9, sum(s for _, s in cells))

    ref = results[progs[0].name]
    print("%-20s %12s %9s %8s %10s %10s   %s" % ("program", "nodes", "cpu s", "Mnps", "ratio(tot)",
                                               "ratio(pos)", "ratio per round"))
    for prog in progs:
        res = results[prog.name]
        cells = [c for rnd in res for c in rnd]
        ref_cells = [c for rnd in ref for c in rnd]
        per_pos = [(n / s) / (rn / rs) for (n, s), (rn, rs) in zip(cells, ref_cells) if s > 0 and rs > 0]
        rounds = ["%.3f" % (rate(res[r]) / rate(ref[r])) for r in range(args.rounds)]
        print("%-20s %12d %9.2f %8.3f %10.3f %10.3f   %s"
              % (prog.name, sum(n for n, _ in cells) // args.rounds, sum(s for _, s in cells) / args.rounds,
                 rate(cells) / 1e6, rate(cells) / rate(ref_cells), statistics.median(per_pos), " ".join(rounds)))
    print("end %s" % load())
    shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
