#!/usr/bin/env python3
"""Writes the evaluation test corpus (one FEN per line) to standard output:
every 10th position of the random perft collection, the tricky perft
positions, and seeded random endgame positions with the material of the
special endgames (placed at random; the engine's FEN reader later drops the
illegal ones). Usage: make_eval_corpus.py PERFT_DIR > tests/data/eval_corpus.fen
"""
import os, random, sys

def perft_positions(path, every):
    out, n = [], 0
    for line in open(path, encoding="utf-8"):
        if line.startswith("epd "):
            if n % every == 0:
                out.append(" ".join(line.split()[1:5]))
            n += 1
    return out

MATERIALS = [
    "KPk", "Kkp", "KPPkp", "KPkpp", "KPPPkpp", "KRkp", "Kkrp", "KRkpp", "KQkp", "Kkqp", "KBNk", "Kkbn",
    "KRPkr", "KRkrp", "KBPkb", "KBPPkb", "KBPkn", "KNPkb", "KBPkbp", "KNkp", "KBk", "KNNk", "KBPk",
    "KRkb", "KRkn", "KRBkr", "KRNkr", "KQkr", "KRRkq", "KRPPkr", "KNPPkp", "KBPPkbp", "KPPkpp",
    "KQPkq", "KRBPkrp", "KNNPkp", "KBBkn", "KRPkb",
]

def random_position(rng, material):
    while True:
        board = {}
        def place(piece):
            while True:
                sq = rng.randrange(64)
                if sq in board:
                    continue
                if piece in "Pp" and sq // 8 in (0, 7):
                    continue
                board[sq] = piece
                return sq
        kings = []
        for piece in material:
            sq = place(piece)
            if piece in "Kk":
                kings.append(sq)
        a, b = kings
        if max(abs(a % 8 - b % 8), abs(a // 8 - b // 8)) > 1:
            break
    rows = []
    for rank in range(7, -1, -1):
        row, empty = "", 0
        for file in range(8):
            p = board.get(rank * 8 + file)
            if p is None:
                empty += 1
                continue
            if empty:
                row += str(empty)
                empty = 0
            row += p
        if empty:
            row += str(empty)
        rows.append(row)
    side = rng.choice("wb")
    return "/".join(rows) + " " + side + " - -"

def main():
    perft_dir = sys.argv[1]
    rng = random.Random(20161222)
    lines = perft_positions(os.path.join(perft_dir, "random.perft"), 10)
    lines += perft_positions(os.path.join(perft_dir, "tricky.perft"), 1)
    for material in MATERIALS:
        for _ in range(12):
            lines.append(random_position(rng, material))
    sys.stdout.write("\n".join(lines) + "\n")

main()
