#!/usr/bin/env python3
"""Writes an opening book ("Book.vxb") for Velmordex from a text file.

Each non-empty line that does not start with '#' holds a position and its
book moves, separated by '|':

    rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w | e2e4 0 0 | d2d4 0 0

The position is a FEN (only the placement and the side to move are used:
castling rights and en-passant squares are not part of a book key); each
move is a coordinate move with its win and loss counters (0 0 for a move
without games, 255 255 for a killed move that is never played).

Usage: make_book.py INPUT.txt OUTPUT.vxb

The book keys use the engine's fixed key tables: 2048 values drawn from a
SplitMix64 sequence with the seed 0x566D78426F6F6B31, the upper 32 bits of
each output, in the rows W1, B1, W2, B2 of 512 values (piece code * 64 +
square). Key1 of a position XORs W1 (white men) or B1 (black men), Key2
XORs W2 or B2; Key1 is XORed with 0x07D3ADEB when Black is to move.
"""
import struct
import sys

MASK = (1 << 64) - 1
SIDE_KEY = 0x07D3ADEB
CODES = {"k": 1, "n": 2, "p": 3, "r": 5, "b": 6, "q": 7}


def key_tables():
    state, rows = 0x566D78426F6F6B31, []
    for _ in range(4):
        row = []
        for _ in range(512):
            state = (state + 0x9E3779B97F4A7C15) & MASK
            z = state
            z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
            z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
            z ^= z >> 31
            row.append(z >> 32)
        rows.append(row)
    return rows


TABLES = key_tables()


def book_key(fen):
    """(Key1, Key2) of a FEN position, with the side-to-move term."""
    fields = fen.split()
    placement, side = fields[0], fields[1] if len(fields) > 1 else "w"
    k1 = k2 = 0
    rank, file = 7, 0
    for ch in placement:
        if ch == "/":
            rank, file = rank - 1, 0
        elif ch.isdigit():
            file += int(ch)
        else:
            idx = CODES[ch.lower()] * 64 + rank * 8 + file
            white = ch.isupper()
            k1 ^= TABLES[0 if white else 1][idx]
            k2 ^= TABLES[2 if white else 3][idx]
            file += 1
    if side == "b":
        k1 ^= SIDE_KEY
    return k1, k2


def _signed(v):
    return v - (1 << 32) if v >= 1 << 31 else v


def _square(text):
    return (ord(text[1]) - ord("1")) * 8 + ord(text[0]) - ord("a")


def make_book(positions, version=1):
    """Book bytes for {fen: [(move, wins, losses)]}; returns (bytes, order)
    where order lists the FENs in index order (their lists follow in it)."""
    recs = sorted(((book_key(f), f) for f in positions), key=lambda r: (_signed(r[0][0]), _signed(r[0][1])))
    keys = [k for k, _ in recs]
    if len(set(keys)) != len(keys):
        raise ValueError("two positions have the same book key")
    out = bytearray(b"~Velmordex openings book" + struct.pack("<III", version, 0, len(recs)))
    lists = bytearray()
    base = 36 + 12 * len(recs)
    for (k1, k2), fen in recs:
        out += struct.pack("<III", k1, k2, base + len(lists))
        entries = positions[fen]
        if len(entries) > 255:
            raise ValueError(f"more than 255 moves for {fen}")
        lists.append(len(entries))
        for move, wins, losses in entries:
            lists += bytes([_square(move), _square(move[2:]), wins, losses])
    return bytes(out + lists), [f for _, f in recs]


def read_positions(text):
    positions = {}
    for n, line in enumerate(text.splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        parts = [p.strip() for p in line.split("|")]
        entries = []
        for p in parts[1:]:
            move, wins, losses = p.split()
            entries.append((move, int(wins), int(losses)))
        fen = " ".join(parts[0].split()[:2])
        if fen in positions:
            raise ValueError(f"line {n}: position listed twice")
        positions[fen] = entries
    return positions


def main(argv):
    if len(argv) != 3:
        print(__doc__.split("\n\n")[0])
        print("usage: make_book.py INPUT.txt OUTPUT.vxb")
        return 2
    with open(argv[1], encoding="utf-8") as f:
        positions = read_positions(f.read())
    data, _ = make_book(positions)
    with open(argv[2], "wb") as f:
        f.write(data)
    print(f"{len(positions)} positions written to {argv[2]}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
