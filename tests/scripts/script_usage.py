#!/usr/bin/env python3
"""Every script in tools/, tools/tuning/ and bench/ (and the tuning programs
of the build) answers --help with its usage and exit 0, and a call it
cannot run with its usage on stderr and exit 2: no argument where it needs
one, an unknown option where it needs none (with none it would start its
benchmark or match). The table must name every script there, so a new one
is checked too. Each runs in a scratch folder: a script that wrongly goes
ahead leaves nothing in the repository."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from engine_session import report, script_args  # noqa: E402

NEEDS_ONE = "needs an argument"
NEEDS_NONE = "runs without one"

# (path from the repository root, or build/ for a program of the build;
# whether it needs an argument)
CASES = [
    ("tools/make_book.py", NEEDS_ONE),
    ("tools/install.sh", NEEDS_ONE),
    ("tools/tuning/run.py", NEEDS_ONE),
    ("tools/tuning/label.py", NEEDS_ONE),
    ("tools/tuning/gen_games.py", NEEDS_ONE),
    ("tools/tuning/gen_training.sh", NEEDS_ONE),
    ("tools/tuning/pgn_to_training.sh", NEEDS_ONE),
    ("tools/tuning/prune_stats.py", NEEDS_ONE),
    ("build/tune", NEEDS_ONE),
    ("build/gen_positions", NEEDS_ONE),
    ("bench/values_match.py", NEEDS_ONE),
    ("bench/speed_ab.py", NEEDS_ONE),
    ("bench/startup_bench.py", NEEDS_ONE),
    ("bench/time_control.py", NEEDS_ONE),
    ("bench/strength.py", NEEDS_NONE),
    ("bench/clock_match.py", NEEDS_NONE),
    ("bench/match_fairymax.py", NEEDS_NONE),
    ("bench/match_fairymax.sh", NEEDS_NONE),
    ("bench/peers.py", NEEDS_NONE),
    ("bench/peers.sh", NEEDS_NONE),
    ("bench/search_bench.py", NEEDS_NONE),
    ("bench/search_bench.sh", NEEDS_NONE),
    ("bench/startup.sh", NEEDS_NONE),
    ("bench/eval.sh", NEEDS_NONE),
    ("bench/perft.sh", NEEDS_NONE),
    ("bench/tablebases.sh", NEEDS_NONE),
    ("bench/tb_sweep.sh", NEEDS_NONE),
]


def command(path):
    """How the script's first line says to run it."""
    with open(path) as f:
        first = f.readline()
    if "python" in first:
        return [sys.executable, path]
    if "bash" in first:
        return ["bash", path]
    return ["sh", path]


def scripts_on_disk():
    found = set()
    for folder in ("tools", os.path.join("tools", "tuning"), "bench"):
        for name in os.listdir(os.path.join(ROOT, folder)):
            if name.endswith((".py", ".sh")):
                found.add(os.path.join(folder, name).replace(os.sep, "/"))
    return found


def main():
    a, _ = script_args()
    failures = []
    listed = {path for path, _ in CASES if not path.startswith("build/")}
    for path in sorted(scripts_on_disk() - listed):
        failures.append(f"{path}: not in the table")
    for path in sorted(listed - scripts_on_disk()):
        failures.append(f"{path}: in the table, not on disk")
    for path, kind in CASES:
        if path.startswith("build/"):
            full = os.path.join(os.path.abspath(a.bindir), path[len("build/"):])
            if not os.path.exists(full):
                continue  # the sanitizer build has no tuning programs
            cmd = [full]
        else:
            full = os.path.join(ROOT, path)
            if not os.path.exists(full):
                continue
            cmd = command(full)
        wrong = [] if kind == NEEDS_ONE else ["--no-such-option"]
        with tempfile.TemporaryDirectory() as scratch:
            for args, code, stream in ((["--help"], 0, "stdout"), (wrong, 2, "stderr")):
                r = subprocess.run(cmd + args, cwd=scratch, stdin=subprocess.DEVNULL, capture_output=True,
                                   text=True, timeout=60)
                text = r.stdout if stream == "stdout" else r.stderr
                if r.returncode != code or "usage" not in text.lower():
                    failures.append(f"{path} {' '.join(args) or '(no argument)'}: exit {r.returncode}, "
                                    f"{stream} {text.strip()[:120]!r}")
            if os.listdir(scratch):
                failures.append(f"{path}: left {os.listdir(scratch)} in its working folder")
    return report("script usage", failures)


if __name__ == "__main__":
    sys.exit(main())
