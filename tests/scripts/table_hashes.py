#!/usr/bin/env python3
"""Start-up tables are the same in every program and with any number of
threads: tabledump_<program> prints a hash of every table built at start-up
(material table, sigmoids, masks, knight tables, piece-square tables,
magics, keys), with the built-in parameters and with a "values.txt" of
random in-range numbers; every output must be identical."""
import os, subprocess, sys, tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from transcript import command_for  # noqa: E402
from engine_session import script_args  # noqa: E402
from random_values import write_random_values  # noqa: E402

PROGRAMS = ["x64_popcnt_mp", "x64_mp", "x64_popcnt", "x64", "x86"]


def run(bindir, program, workdir, threads):
    exe = os.path.abspath(os.path.join(bindir, "tabledump_" + program))
    env = dict(os.environ)
    if threads:
        env["OMP_NUM_THREADS"] = str(threads)
    out = subprocess.run(command_for(exe) + ["hashes"], cwd=workdir, env=env,
                         capture_output=True, text=True, timeout=300)
    if out.returncode != 0:
        sys.exit("%s failed: %s" % (program, out.stderr))
    lines = [l for l in out.stdout.splitlines() if len(l.split()) == 2 and not l.startswith("fix")]
    return lines


def main():
    args, _ = script_args()
    programs = [p for p in PROGRAMS if os.path.exists(os.path.join(args.bindir, "tabledump_" + p))]
    if not programs:
        sys.exit("no tabledump programs in " + args.bindir)
    failures = 0
    with tempfile.TemporaryDirectory() as plain, tempfile.TemporaryDirectory() as loaded:
        write_random_values(os.path.join(loaded, "values.txt"), 2016)
        for workdir, what in ((plain, "built-in parameters"), (loaded, "random values.txt")):
            reference = None
            for program in programs:
                for threads in ([1, 2, 3, 8] if program.endswith("_mp") else [None]):
                    lines = run(args.bindir, program, workdir, threads)
                    if len(lines) < 50:
                        print("%s: only %d hash lines" % (program, len(lines)))
                        failures += 1
                    if reference is None:
                        reference = (program, threads, lines)
                    elif lines != reference[2]:
                        diff = [a for a, b in zip(lines, reference[2]) if a != b]
                        print("%s (threads %s) differs from %s (threads %s) with %s: %s" % (
                            program, threads, reference[0], reference[1], what, diff[:5]))
                        failures += 1
    if failures:
        sys.exit(1)
    print("identical tables in %s" % ", ".join(programs))


if __name__ == "__main__":
    main()
