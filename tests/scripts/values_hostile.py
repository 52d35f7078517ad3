#!/usr/bin/env python3
"""A "values.txt" a user may write by hand never crashes the engine nor makes
the evaluation report a mate. Hostile files (random 32-bit numbers; every
number INT32_MAX, INT32_MIN, 10^23 or 32767; random numbers with the scale
tables at the 32-bit limits) are each loaded at start-up and by "reload"
(then "selftest" builds the piece-square tables from the file too); "evl"
on 100 positions, "perft 3", "epdevl" and searches of a few positions must
end cleanly (no sanitizer report in the sanitizer build) and print no score
beyond +-31000 except a real mate. Hand-edited files (a byte-order mark, a
stray word, binary junk) play like the numbers before the damage and name
the line where the load stopped."""
import os, random, re, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from transcript import command_for  # noqa: E402
from engine_session import LineProcess, ProgramEnded, script_args  # noqa: E402
from evl_dumps import corpus_fens  # noqa: E402
from random_values import NUMBERS  # noqa: E402

INT32_MIN, INT32_MAX = -2**31, 2**31 - 1
LIMIT = 31000
MATE = 32700

# Line ranges (1-based, inclusive) of the scale tables: DrawScale,
# RookVsMinorsPasser, ShelterScale, PawnRaceScale, DevelopmentAttackScale,
# BishopEndingScale, MaterialScale.
SCALE_LINES = [(3075, 3115), (3132, 3135), (4726, 4789), (140114, 140115), (141591, 141596),
               (168113, 168184), (168199, 168214)]

# Searches run with every file (FEN, depth): two middlegames, two endings,
# and two positions whose searches with the extreme files reach the split of
# large score-pair sums and the capture estimate of the quiescence search
# (which adds an imbalance weight to scores).
def searches(corpus):
    return [(corpus[0], 5), (corpus[len(corpus) // 2], 5), (EXTRA_FENS[0], 5), (EXTRA_FENS[1], 5),
            ("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 5),
            ("rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 9)]


# Positions where the endgame rules, the races and the bitbases decide.
EXTRA_FENS = [
    "8/8/8/8/4PK2/2r5/8/k7 b - -",
    "8/4n3/4P1P1/P2N4/8/2K2k1p/8/5b2 w - -",
    "8/8/8/3k4/8/8/4P3/4K3 w - -",
    "8/p7/8/8/8/8/7P/k6K w - -",
    "K7/8/k7/4b2p/8/8/8/8 w - -",
    "K7/8/k7/8/8/8/8/7r w - -",
    "8/8/8/8/8/6k1/6p1/3QK3 b - -",
    "8/8/8/5k2/3R4/8/1p6/1K6 w - -",
]


def hostile_files(seed):
    rng = random.Random(seed)
    rand = [rng.randint(INT32_MIN, INT32_MAX) for _ in range(NUMBERS)]
    scaled = list(rand)
    for lo, hi in SCALE_LINES:
        for line in range(lo, hi + 1):
            scaled[line - 1] = rng.choice((INT32_MIN, INT32_MAX))
    return {
        "random": rand,
        "all INT32_MAX": [INT32_MAX] * NUMBERS,
        "all INT32_MIN": [INT32_MIN] * NUMBERS,
        # Saturated by the reader: INT32_MAX, and INT64_MAX for the prune
        # statistics.
        "all 10^23": [10**23] * NUMBERS,
        # In range for every 16-bit half, but not for sums of them.
        "all 32767": [32767] * NUMBERS,
        "random, scale tables at the limits": scaled,
    }


def out_of_range(value, mate_allowed):
    """A score beyond the limit that is not a mate score (the evaluation's
    own mates are MATE - ply)."""
    if -LIMIT <= value <= LIMIT:
        return False
    return not (mate_allowed and MATE - 200 <= abs(value) <= MATE)


def console_session(exe, work, fens):
    lines = []
    for fen in fens:
        lines += ["new", "loadfen " + fen, "evl"]
    lines += ["new", "perft 3", "reload", "selftest"]
    for fen in fens[::4]:
        lines += ["new", "loadfen " + fen, "evl"]
    lines += ["epdevl positions.epd", "q"]
    proc = subprocess.run(command_for(exe), input="\n".join(lines) + "\n", cwd=work, capture_output=True,
                          text=True, timeout=1200)
    return proc.returncode, proc.stdout, proc.stderr


def search_session(exe, work, searched):
    eng = LineProcess(command_for(exe), cwd=work)
    out = []
    ended = ""
    try:
        eng.send("uci")
        out += eng.until(lambda l: l == "uciok")
        for fen, depth in searched:
            eng.send("position fen " + fen + " 0 1")
            eng.send("go depth %d" % depth)
            out += eng.until(lambda l: l.startswith("bestmove"))
    except (ProgramEnded, OSError) as e:
        ended = f"ended early ({e}); "
    finally:
        code, err = eng.close(300)
    return code, out, ended + err


VALUES = os.path.join(HERE, "..", "..", "values.txt")
JUNK_W = ('values.txt(%d) WARNING: "%s" is not a number; the load stopped after %d numbers, the rest keep '
          'their %s values')


def damaged_files():
    """(name, file bytes, the file it must play like, expected warnings at
    start-up and after "reload") for hand-edited files: a byte-order mark, a
    stray word and binary junk."""
    with open(VALUES, "rb") as f:
        lines = f.read().split(b"\n")

    def at(line, junk):
        return b"\n".join(lines[:line - 1] + [junk] + lines[line - 1:])

    def stopped(line, token):
        return [JUNK_W % (line, token, line - 1, "built-in"), JUNK_W % (line, token, line - 1, "earlier")]

    plain = b"\n".join(lines)
    return [
        ("byte-order mark", b"\xef\xbb\xbf" + plain, plain, []),
        ("a stray word", at(5000, b"oops"), b"\n".join(lines[:4999]), stopped(5000, "oops")),
        ("binary junk", at(100, b"\x89PNG\x00\x01"), b"\n".join(lines[:99]), stopped(100, "\\x89PNG\\x00\\x01")),
        ("a word after a number", at(141554, b"800abc"), b"\n".join(lines[:141553] + [b"800"]),
         [JUNK_W % (141554, "abc", 141554, "built-in"), JUNK_W % (141554, "abc", 141554, "earlier")]),
    ]


def evl_and_warnings(exe, work, data, fens):
    """'evl' of each position after start-up and again after "reload", and
    the warnings printed, with this values.txt."""
    with open(os.path.join(work, "values.txt"), "wb") as f:
        f.write(data)
    lines = []
    for fen in fens:
        lines += ["new", "loadfen " + fen, "evl"]
    lines += ["reload"] + lines + ["q"]
    proc = subprocess.run(command_for(exe), input="\n".join(lines) + "\n", cwd=work, capture_output=True,
                          text=True, timeout=300)
    out = proc.stdout.splitlines()
    warnings = [l for l in out if "WARNING" in l]
    dumps = [l for l in out if "WARNING" not in l]
    return proc.returncode, dumps, warnings


def damaged_file_failures(exe, fens):
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for name, data, like, warnings in damaged_files():
            code, dumps, got = evl_and_warnings(exe, work, data, fens)
            _, expected, _ = evl_and_warnings(exe, work, like, fens)
            if code != 0 or got != warnings:
                failures.append(f"{name}: exit code {code}, warnings {got}, expected {warnings}")
            if dumps != expected:
                failures.append(f"{name}: 'evl' differs from the file it must play like")
    return failures


def main():
    a, _ = script_args()
    exe = os.path.abspath(os.path.join(a.bindir, "velmordex_x64_popcnt"))
    corpus = corpus_fens()
    damaged = damaged_file_failures(exe, corpus[:3] + EXTRA_FENS[:2])
    for f in damaged:
        print("FAIL", f)
    print(f"{len(damaged_files())} hand-edited files, {len(damaged)} failures")
    fens = corpus[::len(corpus) // (100 - len(EXTRA_FENS))][:100 - len(EXTRA_FENS)] + EXTRA_FENS
    searched = searches(corpus)
    failures = []
    for name, numbers in hostile_files(13).items():
        with tempfile.TemporaryDirectory() as work:
            with open(os.path.join(work, "values.txt"), "w") as f:
                f.write("".join(f"{n}\n" for n in numbers))
            with open(os.path.join(work, "positions.epd"), "w") as f:
                f.write("".join(fen + "\n" for fen in fens))
            code, out, err = console_session(exe, work, fens)
            if code != 0 or err.strip():
                failures.append(f"{name}: console exit {code}, stderr {err.strip()[:800]}")
            heuristics = [int(m.group(1)) for m in re.finditer(r"^Heuristic = (-?\d+)$", out, re.M)]
            if len(heuristics) != len(fens) + len(fens[::4]):
                failures.append(f"{name}: {len(heuristics)} evl dumps")
            bad = [h for h in heuristics if out_of_range(h, True)]
            if bad:
                failures.append(f"{name}: evl scores {bad[:5]}")
            try:
                with open(os.path.join(work, "out.epd")) as f:
                    # A line the FEN reader refuses (the corpus holds a few
                    # positions with the side not to move in check) gets a
                    # record without a score.
                    records = [l.rstrip().rsplit(";", 1)[1] for l in f if ";" in l]
            except OSError:
                records = []
            epd = [int(r) for r in records if r]
            if len(records) != len(fens):
                failures.append(f"{name}: {len(records)} epdevl records")
            bad = [v for v in epd if out_of_range(v, True)]
            if bad:
                failures.append(f"{name}: epdevl scores {bad[:5]}")
            # Negative prune statistics are reported once per load (start-up
            # and "reload"), however many the file holds.
            negative = out.count("Error! Negative prune stats value")
            if negative > 2:
                failures.append(f"{name}: {negative} negative prune statistics messages for two loads")
            if "total moves = 8902" not in out:
                failures.append(f"{name}: no perft 3 count of 8902")
            code, lines, err = search_session(exe, work, searched)
            if code != 0 or err.strip():
                failures.append(f"{name}: search exit {code}, stderr {err.strip()[:800]}")
            cps = [int(m.group(1)) for l in lines for m in re.finditer(r" score cp (-?\d+)", l)]
            if not cps:
                failures.append(f"{name}: no search scores")
            # None of the searched positions has a mate within nine plies.
            bad = [v for v in cps if out_of_range(v, False)] + [l for l in lines if " score mate " in l]
            if bad:
                failures.append(f"{name}: search scores {bad[:5]}")
    for f in failures:
        print("FAIL", f)
    print(f"{len(hostile_files(13))} hostile files, {len(fens)} positions, {len(failures)} failures")
    return 1 if failures or damaged else 0


if __name__ == "__main__":
    sys.exit(main())
