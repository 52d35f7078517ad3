#!/usr/bin/env python3
"""Every script in tools/, tools/tuning/ and bench/ (and the tuning programs
of the build) answers --help with its usage and exit 0, and a call it
cannot run with its usage on stderr and exit 2: no argument where it needs
one, an unknown option where it needs none (with none it would start its
benchmark or match). The table must name every script there, so a new one
is checked too. Each runs in a scratch folder: a script that wrongly goes
ahead leaves nothing in the repository. Then each script that runs a built
program, started in a copy of the repository without a build, exits 1
with the one line of tools/built.py: what is missing, "build first: make"."""
import os
import re
import shutil
import signal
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
# whether it needs an argument; for a script that runs a built program, the
# arguments of a run in a copy of the repository without a build, which
# must end at once saying "build first: make")
CASES = [
    ("tools/make_book.py", NEEDS_ONE, None),
    ("tools/built.py", NEEDS_ONE, ["tools/built.py", "build/velmordex_x64_popcnt"]),
    ("tools/install.sh", NEEDS_ONE, ["build", "prefix"]),
    ("tools/tuning/run.py", NEEDS_ONE, ["DATA"]),
    ("tools/tuning/label.py", NEEDS_ONE, None),
    ("tools/tuning/gen_games.py", NEEDS_ONE, ["--out", "DATA"]),
    ("tools/tuning/gen_training.sh", NEEDS_ONE, ["DATA"]),
    ("tools/tuning/pgn_to_training.sh", NEEDS_ONE, ["games.pgn", "training.csv"]),
    ("tools/tuning/prune_stats.py", NEEDS_ONE, ["gather", "--dir", "DATA"]),
    ("build/tune", NEEDS_ONE, None),
    ("build/gen_positions", NEEDS_ONE, None),
    ("bench/values_match.py", NEEDS_ONE, ["values.txt"]),
    ("bench/speed_ab.py", NEEDS_ONE, ["--program", "A=build/velmordex_x64_popcnt"]),
    ("bench/startup_bench.py", NEEDS_ONE, ["--bindir", "build"]),
    ("bench/time_control.py", NEEDS_ONE, ["--bindir", "build"]),
    ("bench/strength.py", NEEDS_NONE, []),
    ("bench/clock_match.py", NEEDS_NONE, []),
    ("bench/match_fairymax.py", NEEDS_NONE, []),
    ("bench/match_fairymax.sh", NEEDS_NONE, []),
    ("bench/peers.py", NEEDS_NONE, []),
    ("bench/peers.sh", NEEDS_NONE, []),
    ("bench/search_bench.py", NEEDS_NONE, []),
    ("bench/search_bench.sh", NEEDS_NONE, []),
    ("bench/startup.sh", NEEDS_NONE, []),
    ("bench/eval.sh", NEEDS_NONE, []),
    ("bench/perft.sh", NEEDS_NONE, []),
    ("bench/tablebases.sh", NEEDS_NONE, []),
    ("bench/tb_sweep.sh", NEEDS_NONE, []),
]
# What a script and the scripts it runs need of the repository, copied
# into a scratch folder beside no build/.
CLONE = ["bench", "tools", "tests/tools", "tests/data/openings", "tests/data/eval_corpus.fen",
         "tests/data/syzygy", "values.txt"]


# The one line of tools/built.py, the check every script makes: the script,
# the missing paths (one of them enough when it runs whichever is built),
# and what to do.
BUILD_FIRST = re.compile(r"^\S+: .+ (is|are) missing(; one of them is enough)? \(build first: make[^\n]*\)\n\Z")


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


def fresh_clone(scratch):
    """A copy of what the scripts need of the repository, without build/."""
    clone = os.path.join(scratch, "clone")
    for part in CLONE:
        src, dst = os.path.join(ROOT, part), os.path.join(clone, part)
        if os.path.isdir(src):
            shutil.copytree(src, dst, ignore=shutil.ignore_patterns("__pycache__"))
        else:
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            shutil.copy(src, dst)
    return clone


def check_without_build(failures):
    """Each script that runs a built program, started in a copy of the
    repository that has no build, stops at once and says to build first,
    where it would end in a traceback, a shell's "not found" or a match
    that never starts."""
    with tempfile.TemporaryDirectory() as scratch:
        clone = fresh_clone(scratch)
        for path, _, args in CASES:
            if args is None:
                continue
            cmd = command(os.path.join(clone, path)) + args
            p = subprocess.Popen(cmd, cwd=clone, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, text=True, start_new_session=True)
            try:
                _, err = p.communicate(timeout=60)
            except subprocess.TimeoutExpired:
                # A script that went ahead: SIGTERM first, so that it can
                # end what it started, then whatever is left of its group.
                os.killpg(p.pid, signal.SIGTERM)
                try:
                    p.communicate(timeout=15)
                except subprocess.TimeoutExpired:
                    os.killpg(p.pid, signal.SIGKILL)
                    p.communicate()
                failures.append(f"{path} without a build: still running after 60 s")
                continue
            if p.returncode != 1 or not BUILD_FIRST.match(err) or "Traceback" in err:
                failures.append(f"{path} without a build: exit {p.returncode}, stderr {err.strip()[-200:]!r}")


def main():
    a, _ = script_args()
    failures = []
    listed = {path for path, _, _ in CASES if not path.startswith("build/")}
    for path in sorted(scripts_on_disk() - listed):
        failures.append(f"{path}: not in the table")
    for path in sorted(listed - scripts_on_disk()):
        failures.append(f"{path}: in the table, not on disk")
    for path, kind, _ in CASES:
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
    check_without_build(failures)
    return report("script usage", failures)


if __name__ == "__main__":
    sys.exit(main())
