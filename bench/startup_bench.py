#!/usr/bin/env python3
"""Prints, for each program: milliseconds from process start to "readyok",
the processor time of the whole run (start-up and "quit"; the better figure
on a loaded machine), the resident memory when "readyok" arrives and the
peak resident memory, without and with a full-size
values.txt of random in-range numbers. The 32-bit program runs under
qemu-i386 where the kernel cannot run it, so its figures include the
emulator."""
import argparse, os, statistics, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "tools"))
from transcript import command_for  # noqa: E402
from random_values import write_random_values  # noqa: E402
from process_memory import resident_kb  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from built import require_any  # noqa: E402

PROGRAMS = ["x64_popcnt_mp", "x64_mp", "x64_popcnt", "x64", "x86"]


def one_run(exe, workdir):
    """Milliseconds to "readyok" (or to the end of the process when the
    program does not answer "isready"), the resident memory at "readyok",
    the peak resident memory and the processor time of the whole run."""
    start = time.perf_counter()
    p = subprocess.Popen(command_for(exe), cwd=workdir, stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, text=True)
    p.stdin.write("isready\n")
    p.stdin.flush()
    elapsed = rss = None
    for line in p.stdout:
        if line.startswith("readyok"):
            elapsed = (time.perf_counter() - start) * 1000
            rss = resident_kb(p.pid)
            break
    try:
        p.stdin.write("quit\n")
        p.stdin.close()
    except BrokenPipeError:
        pass
    for _ in p.stdout:
        pass
    _, _, usage = os.wait4(p.pid, 0)
    if elapsed is None:
        elapsed = (time.perf_counter() - start) * 1000
    return elapsed, usage.ru_maxrss, (usage.ru_utime + usage.ru_stime) * 1000, rss


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bindir", required=True)
    ap.add_argument("--runs", type=int, default=5)
    args = ap.parse_args()
    require_any("bench/startup_bench.py", args.bindir, ["velmordex_" + p for p in PROGRAMS])
    with tempfile.TemporaryDirectory() as plain, tempfile.TemporaryDirectory() as loaded:
        write_random_values(os.path.join(loaded, "values.txt"), 1)
        for program in PROGRAMS:
            exe = os.path.join(os.path.abspath(args.bindir), "velmordex_" + program)
            if not os.path.exists(exe):
                continue
            for workdir, what in ((plain, "built-in"), (loaded, "values.txt")):
                runs = [one_run(exe, workdir) for _ in range(args.runs)]
                ms = statistics.median(r[0] for r in runs)
                rss = statistics.median(r[1] for r in runs)
                cpu = statistics.median(r[2] for r in runs)
                ready = [r[3] for r in runs if r[3] is not None]
                ready_text = "%6.1f MB" % (statistics.median(ready) / 1024) if ready else "     -"
                print("startup %-14s %-10s readyok %7.1f ms  cpu %7.1f ms  rss at readyok %s"
                      "  peak rss %6.1f MB" % (program, what, ms, cpu, ready_text, rss / 1024))


if __name__ == "__main__":
    main()
