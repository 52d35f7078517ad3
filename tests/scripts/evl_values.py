#!/usr/bin/env python3
"""The evaluation's values themselves, pinned: "evl" over the evaluation
corpus and the opening positions with the built-in parameters and with a
tuned parameter file loaded (tests/data/evl_values_params.txt, a fixed copy
of an earlier shipped values.txt, which makes nearly every term count) must
give the scores of tests/data/evl_values.txt, and with that file the same
whole dump (its CRC-32). A retuned values.txt at the root leaves this test
alone. The other evaluation tests compare programs,
settings and colours with one another; this one catches a change that moves
every one of them alike.

  evl_values.py --bindir BUILD [--write]

--write rewrites the fixture from the program: only for a change of the
evaluation that is meant."""
import os, shutil, subprocess, sys, tempfile, zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from transcript import command_for  # noqa: E402
from engine_session import script_args  # noqa: E402
from evl_dumps import corpus_fens, dumps, evl_lines  # noqa: E402

REPO = os.path.join(HERE, "..", "..")
FIXTURE = os.path.join(REPO, "tests", "data", "evl_values.txt")
PARAMS = os.path.join(REPO, "tests", "data", "evl_values_params.txt")
OPENINGS = os.path.join(REPO, "tests", "data", "openings", "openings.epd")


def positions():
    with open(OPENINGS, encoding="utf-8") as f:
        openings = [" ".join(l.split()[:4]) for l in f if l.strip()]
    return corpus_fens() + openings


def evaluate(exe, fens, values):
    """(score, CRC-32 of the dump) of each position, in a scratch folder that
    holds the tuned parameters as values.txt or not."""
    with tempfile.TemporaryDirectory() as work:
        if values:
            shutil.copy(PARAMS, os.path.join(work, "values.txt"))
        proc = subprocess.run(command_for(exe), input="\n".join(evl_lines(fens) + ["q"]) + "\n", cwd=work,
                              capture_output=True, text=True, timeout=600)
    if proc.returncode != 0 or proc.stderr.strip():
        sys.exit("FAIL %s: exit %d, stderr %s" % (exe, proc.returncode, proc.stderr.strip()[:500]))
    blocks = dumps(proc.stdout.splitlines())
    if len(blocks) != len(fens):
        sys.exit("FAIL %s: %d dumps for %d positions" % (exe, len(blocks), len(fens)))
    return [(int(b.split("\n")[0].split("=")[1]), "%08x" % zlib.crc32(b.encode())) for b in blocks]


def main():
    a, exe = script_args(lambda ap: ap.add_argument("--write", action="store_true"))
    fens = positions()
    builtin = evaluate(exe, fens, False)
    tuned = evaluate(exe, fens, True)
    rows = ["%d %d %s" % (b[0], t[0], t[1]) for b, t in zip(builtin, tuned)]
    if a.write:
        with open(FIXTURE, "w", encoding="utf-8") as f:
            f.write("# evl of tests/data/eval_corpus.fen, then tests/data/openings/openings.epd: score with the\n"
                    "# built-in parameters, score with evl_values_params.txt, CRC-32 of the dump with it.\n")
            f.write("\n".join(rows) + "\n")
        print("wrote %d positions" % len(rows))
        return 0
    with open(FIXTURE, encoding="utf-8") as f:
        expected = [l.strip() for l in f if l.strip() and not l.startswith("#")]
    if len(expected) != len(rows):
        print("FAIL fixture has %d rows for %d positions" % (len(expected), len(rows)))
        return 1
    wrong = [i for i in range(len(rows)) if rows[i] != expected[i]]
    for i in wrong[:10]:
        print("FAIL %s: got %s, expected %s" % (fens[i], rows[i], expected[i]))
    print("%d positions, %d differ" % (len(rows), len(wrong)))
    return 1 if wrong else 0


sys.exit(main())
