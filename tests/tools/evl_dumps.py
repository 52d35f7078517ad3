"""The console's "evl" over positions of the evaluation corpus: the input
lines that dump each position and the dumps read back from the output."""
import os

CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "eval_corpus.fen")


def corpus_fens():
    with open(CORPUS, encoding="utf-8") as f:
        return [l.strip() for l in f if l.strip()]


def evl_lines(fens):
    """"new" first, so that a rejected FEN shows the start position."""
    out = []
    for fen in fens:
        out += ["new", "loadfen " + fen, "evl"]
    return out


def dumps(lines):
    """The evl dumps of some output lines, one string per "Heuristic" line
    and the ten lines after it."""
    blocks, cur = [], None
    for line in lines:
        if line.startswith("Heuristic = "):
            cur = [line]
            blocks.append(cur)
        elif cur is not None and len(cur) < 11:
            cur.append(line)
    return ["\n".join(b) for b in blocks]
