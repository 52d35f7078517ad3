#!/usr/bin/env python3
"""Search benchmark: the 30 positions of positions.epd searched to a fixed
depth, each in a fresh process, by the popcnt, software-count and 32-bit
programs. Prints total nodes, time, nodes per second and the time to reach
the depth, and (with valgrind) callgrind instructions per node of the popcnt
program over the first positions at a lower depth, the repeatable figure.
The engine searches with its built-in values.

  bench/search_bench.py [--bindir build] [--depth 10] [--callgrind-depth 7]
                        [--callgrind-positions 6] [--baseline bench/search_baseline.txt]

With --write-baseline the figures are written to the baseline file; otherwise
they are compared with it when it exists.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "tools"))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from built import require  # noqa: E402
from transcript import command_for  # noqa: E402

PROGRAMS = ["velmordex_x64_popcnt", "velmordex_x64", "velmordex_x86"]


def positions():
    with open(os.path.join(HERE, "positions.epd")) as f:
        return [line.strip() for line in f if line.strip()]


def search(argv, fen, depth, workdir):
    """Runs one search in a fresh process; (nodes, engine ms, wall seconds)."""
    text = "uci\nsetoption name OwnBook value false\nposition fen %s\ngo depth %d\n" % (fen, depth)
    start = time.monotonic()
    p = subprocess.run(argv, input=text, capture_output=True, text=True, cwd=workdir, timeout=900)
    wall = time.monotonic() - start
    nodes = ms = 0
    for line in p.stdout.splitlines():
        if line.startswith("info depth"):
            m = re.search(r"\bnodes (\d+)", line)
            t = re.search(r"\btime (\d+)", line)
            if m:
                nodes = int(m.group(1))
            if t:
                ms = int(t.group(1))
    return nodes, ms, wall


def callgrind_instructions(exe, text, workdir):
    out = os.path.join(workdir, "cg.out")
    p = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, exe],
                       input=text, capture_output=True, text=True, cwd=workdir, timeout=3600)
    m = re.search(r"Collected : (\d+)", p.stderr)
    return (int(m.group(1)) if m else 0), p.stdout


def callgrind_per_node(exe, fens, depth, workdir):
    """Instructions per node of the searches alone: the instructions of a
    process that only starts and quits are taken off each search's count."""
    if not shutil.which("valgrind"):
        return None
    startup, _ = callgrind_instructions(exe, "uci\nsetoption name OwnBook value false\nquit\n", workdir)
    total_ir = total_nodes = 0
    for fen in fens:
        text = "uci\nsetoption name OwnBook value false\nposition fen %s\ngo depth %d\n" % (fen, depth)
        ir, stdout = callgrind_instructions(exe, text, workdir)
        nodes = 0
        for line in stdout.splitlines():
            n = re.search(r"\bnodes (\d+)", line)
            if line.startswith("info depth") and n:
                nodes = int(n.group(1))
        if ir and nodes:
            total_ir += ir - startup
            total_nodes += nodes
    return total_ir / total_nodes if total_nodes else None


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bindir", default=os.path.join(HERE, "..", "build"))
    ap.add_argument("--depth", type=int, default=10)
    ap.add_argument("--callgrind-depth", type=int, default=7)
    ap.add_argument("--callgrind-positions", type=int, default=6)
    ap.add_argument("--baseline", default=os.path.join(HERE, "search_baseline.txt"))
    ap.add_argument("--write-baseline", action="store_true")
    ap.add_argument("--programs", nargs="*", default=PROGRAMS)
    args = ap.parse_args()
    fens = positions()
    require("bench/search_bench.py", *(os.path.join(args.bindir, prog) for prog in args.programs))
    # The programs start through their links in build/bare/, a folder
    # without values.txt, in a scratch folder: the figures and the baseline
    # are those of the built-in values.
    print("values: built-in", flush=True)
    lines = ["search benchmark: %d positions, depth %d" % (len(fens), args.depth)]
    workdir = tempfile.mkdtemp(prefix="vmx_bench_")
    for prog in args.programs:
        argv = command_for(os.path.join(args.bindir, prog))
        total_nodes = total_ms = 0
        walls = []
        for fen in fens:
            nodes, ms, wall = search(argv, fen, args.depth, workdir)
            total_nodes += nodes
            total_ms += ms
            walls.append(wall)
        nps = int(total_nodes * 1000 / total_ms) if total_ms else 0
        lines.append("%-22s nodes %d time %.2f s nps %d time-to-depth mean %.3f s max %.3f s"
                     % (prog, total_nodes, total_ms / 1000.0, nps, sum(walls) / len(walls), max(walls)))
    exe = os.path.join(args.bindir, "velmordex_x64_popcnt")
    if os.path.exists(exe) and args.callgrind_positions > 0:
        ipn = callgrind_per_node(exe, fens[:args.callgrind_positions], args.callgrind_depth, workdir)
        if ipn:
            lines.append("callgrind instructions per node (popcnt, %d positions, depth %d): %.0f"
                         % (args.callgrind_positions, args.callgrind_depth, ipn))
    shutil.rmtree(workdir, ignore_errors=True)
    print("\n".join(lines))
    if args.write_baseline:
        with open(args.baseline, "w") as f:
            f.write("\n".join(lines) + "\n")
    elif os.path.exists(args.baseline):
        print("\nbaseline (%s):" % os.path.relpath(args.baseline))
        with open(args.baseline) as f:
            print(f.read().rstrip())


if __name__ == "__main__":
    main()
