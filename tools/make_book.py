#!/usr/bin/env python3
"""Writes an opening book ("Book.vxb") for Velmordex from a text file.

Usage: make_book.py INPUT.txt OUTPUT.vxb
       make_book.py --help        prints this text

INPUT FORMAT

Blank lines and lines beginning with '#' are skipped; every other line is
one position and its book moves, separated by '|':

    # after 1. e4
    rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1 | c7c5 4 2 | e7e5 0 0

- The position is a FEN text; only its first two fields are used, the
  placement and the side to move ('w' when absent). Castling rights and
  en-passant squares are not part of a book key.
- Each move is a coordinate move (from-square and to-square, e.g. e2e4 or
  e1g1 for castling; a promotion letter after them is ignored: the engine
  promotes to a queen) followed by its Wins and Losses counters, 0..255
  each: "0 0" for a move without games, "255 255" for a killed move that is
  never played.
- A position has 0 to 255 moves, listed in the order given.
- A position listed twice, two positions with the same key, more than 255
  moves or a counter above 255 stop the tool with an error.

BOOK FILE (all integers little-endian; squares a1 = 0 ... h8 = 63, i.e.
rank * 8 + file; piece codes king 1, knight 2, pawn 3, rook 5, bishop 6,
queen 7)

    offset  0  24 bytes  "~Velmordex openings book" (no terminating zero)
    offset 24  u32       version: 1 (this tool); 0 = old three-byte entries
    offset 28  u32       reserved, 0
    offset 32  u32       NodeCount, the number of index records
    offset 36  NodeCount index records of 12 bytes:
                 +0 Key1 u32, +4 Key2 u32,
                 +8 Offset u32: file offset of the position's move list,
                    which must lie inside the file (else the engine refuses
                    the whole book at load: "Invalid book format")
    move list: a count byte, then that many 4-byte entries
                 From square, To square, Wins, Losses
               (version 0: 3-byte entries From, To, Weight; 255 = killed)

This tool writes the header, the index, then the lists in index order.

BOOK KEYS

    Key1 = Key2 = 0
    for every man with piece code p on square s:
        white: Key1 ^= W1[p*64 + s];  Key2 ^= W2[p*64 + s]
        black: Key1 ^= B1[p*64 + s];  Key2 ^= B2[p*64 + s]
    Black to move: Key1 ^= 0x07D3ADEB   (Key2 has no side term)

W1, B1, W2, B2 are 512 u32 each: 2048 consecutive outputs of SplitMix64
seeded with 0x566D78426F6F6B31, the upper 32 bits of each output, in the
order W1[0..511], B1[0..511], W2[0..511], B2[0..511]. One output (64-bit
arithmetic that wraps):

    state += 0x9E3779B97F4A7C15
    z = state
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB
    z ^= z >> 31
    value = z >> 32

Check values: W1[0] = 0xADD61830, W1[1] = 0xDF280AEB, W1[2] = 0xA4E522E3,
B2[511] = 0x5AA4BFE3; the initial position has the key (0x0F140656,
0xE592FC50).

ORDER OF THE INDEX

Ascending by Key1, then by Key2, both compared as SIGNED 32-bit numbers:
0x80000000 first, 0xFFFFFFFF (-1) before 0x00000000, 0x7FFFFFFF last. The
engine looks positions up by binary search in this order.

The whole format, with the learning file, is described in doc/formats.md.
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
    if len(argv) == 2 and argv[1] in ("-h", "--help"):
        print(__doc__, end="")
        return 0
    if len(argv) != 3:
        print(__doc__.split("\n\n")[0], file=sys.stderr)
        print("usage: make_book.py INPUT.txt OUTPUT.vxb   (--help prints the input and book formats)", file=sys.stderr)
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
