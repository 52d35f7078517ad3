#!/usr/bin/env python3
"""The position generator of the values.txt fit (build/gen_positions): a
chunk of games yields quiet positions (side to move not in check, more than
five men, by stockfish's own board) with their games' results, the same
chunk again from the same seed, and a resumed run leaves finished chunks
alone. The sanitizer build has no generator: nothing to check there."""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from engine_session import LineProcess, report, script_args  # noqa: E402

OPENINGS = os.path.join(ROOT, "tests", "data", "openings", "openings.epd")
LINE = re.compile(r"^(\S+ [wb] \S+ \S+);(\d+);(1|0|0\.5)$")


def generate(gen, out, chunks, peer_share="0", peers=()):
    cmd = [gen, "--out", out, "--worker", "3", "--seed", "7", "--chunks", str(chunks), "--games", "3",
           "--openings", OPENINGS, "--values", os.path.join(ROOT, "values.txt"), "--nodes", "150-300",
           "--peer-share", peer_share]
    for p in peers:
        cmd += ["--peer", p]
    r = subprocess.run(cmd, capture_output=True, text=True, timeout=300)
    return r.returncode, r.stderr


def check_positions(text, failures):
    """Format, several games, and every position quiet by stockfish's board."""
    lines = text.splitlines()
    bad = [l for l in lines if not LINE.match(l)]
    if not lines or bad:
        return failures.append(f"{len(lines)} lines, malformed: {bad[:3]}")
    games = {LINE.match(l).group(2) for l in lines}
    if len(games) < 2:
        failures.append(f"positions of {len(games)} game(s) only")
    sf = LineProcess(["/usr/games/stockfish"])
    try:
        for l in lines:
            fen = LINE.match(l).group(1)
            sf.send(f"position fen {fen} 0 1")
            sf.send("d")
            board = sf.until(lambda x: x.startswith("Checkers:"))
            men = sum(ch.isalpha() for ch in fen.split()[0])
            if board[-1].strip() != "Checkers:" or men <= 5:
                failures.append(f"not quiet: {fen} ({board[-1].strip()}, {men} men)")
                break
    finally:
        sf.close(10)


def main():
    a, _ = script_args()
    gen = os.path.join(os.path.abspath(a.bindir), "gen_positions")
    if not os.path.exists(gen):
        print("no gen_positions in this build: nothing to check")
        return 0
    failures = []
    with tempfile.TemporaryDirectory() as one, tempfile.TemporaryDirectory() as two:
        code, err = generate(gen, one, 1)
        first = os.path.join(one, "pos-3-00000.txt")
        if code != 0 or not os.path.exists(first):
            print(f"FAIL: generator exit {code}: {err[-300:]}")
            return 1
        text = open(first).read()
        check_positions(text, failures)
        # The same seed plays the same games.
        generate(gen, two, 1)
        if open(os.path.join(two, "pos-3-00000.txt")).read() != text:
            failures.append("a second run from the same seed wrote another chunk")
        # Resumed with one more chunk: the finished one stays as it was.
        before = os.stat(first).st_mtime_ns
        code, err = generate(gen, one, 2)
        if code != 0 or os.stat(first).st_mtime_ns != before or \
                not os.path.exists(os.path.join(one, "pos-3-00001.txt")):
            failures.append(f"resume: exit {code}, first chunk rewritten or second missing: {err[-200:]}")
        if [f for f in os.listdir(one) if f.endswith(".tmp")]:
            failures.append("a temporary chunk was left behind")
    # Games against a peer over UCI also yield positions.
    with tempfile.TemporaryDirectory() as three:
        code, err = generate(gen, three, 1, "1", ["/usr/games/stockfish:nodes 500"])
        path = os.path.join(three, "pos-3-00000.txt")
        if code != 0 or not os.path.exists(path):
            failures.append(f"peer games: exit {code}: {err[-200:]}")
        else:
            check_positions(open(path).read(), failures)
    return report("position generator", failures)


if __name__ == "__main__":
    sys.exit(main())
