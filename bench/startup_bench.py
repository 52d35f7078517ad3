#!/usr/bin/env python3
"""Prints, for each program: milliseconds from process start to "readyok",
the processor time of the whole run (start-up and "quit"; the better figure
on a loaded machine)
and peak resident memory, without and with a full-size
values.txt of random in-range numbers. The 32-bit program runs under
qemu-i386 where the kernel cannot run it, so its figures include the
emulator."""
import argparse, os, random, statistics, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "tools"))
from transcript import command_for  # noqa: E402

PROGRAMS = ["x64_popcnt_mp", "x64_mp", "x64_popcnt", "x64", "x86"]


def random_values(path):
    rng = random.Random(1)
    out = []
    line = 1
    while line <= 171641:
        if 39578 <= line <= 137881:
            total = rng.randint(0, 5000)
            out += [str(rng.randint(0, total)), str(total)]
            line += 2
        else:
            out.append(str(rng.randint(-300, 300)))
            line += 1
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def one_run(exe, workdir):
    """Milliseconds to "readyok" (or to the end of the process when the
    program does not answer "isready") and the peak resident memory."""
    start = time.perf_counter()
    p = subprocess.Popen(command_for(exe), cwd=workdir, stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, text=True)
    p.stdin.write("isready\nquit\n")
    p.stdin.close()
    elapsed = None
    for line in p.stdout:
        if elapsed is None and line.startswith("readyok"):
            elapsed = (time.perf_counter() - start) * 1000
    _, _, usage = os.wait4(p.pid, 0)
    if elapsed is None:
        elapsed = (time.perf_counter() - start) * 1000
    return elapsed, usage.ru_maxrss, (usage.ru_utime + usage.ru_stime) * 1000


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bindir", required=True)
    ap.add_argument("--runs", type=int, default=5)
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as plain, tempfile.TemporaryDirectory() as loaded:
        random_values(os.path.join(loaded, "values.txt"))
        for program in PROGRAMS:
            exe = os.path.join(os.path.abspath(args.bindir), "velmordex_" + program)
            if not os.path.exists(exe):
                continue
            for workdir, what in ((plain, "built-in"), (loaded, "values.txt")):
                runs = [one_run(exe, workdir) for _ in range(args.runs)]
                ms = statistics.median(r[0] for r in runs)
                rss = statistics.median(r[1] for r in runs)
                cpu = statistics.median(r[2] for r in runs)
                print("startup %-14s %-10s readyok %7.1f ms  cpu %7.1f ms  peak rss %6.1f MB" % (
                    program, what, ms, cpu, rss / 1024))


if __name__ == "__main__":
    main()
