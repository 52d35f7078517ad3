// Zobrist keys of the men, castling-rights sets and en-passant files, drawn
// once at start-up from a 64-bit Mersenne Twister with a fixed seed, and the
// full key of the current position.
#pragma once
#include <cstdint>

// [colour][piece code][square]; the rows of codes 0 and 4 stay zero.
extern uint64_t ZobristKeys[2][8][64];
// One key per whole castling-rights value 0..15.
extern uint64_t CastleKeys[16];
// One key per en-passant file a..h.
extern uint64_t EpKeys[8];

// The generator (MT19937-64). The learning file stores parts of the keys, so
// the seed and the order of the draws are part of that file's format.
uint64_t Rand64();
void SeedRand64(uint64_t seed);
void SeedRand64ByArray(const uint64_t* key, int length);

void InitHashKeys();

// Position key including castling rights and a possible en-passant file.
uint64_t PositionKey();

// 1 when the last move of the history is a two-rank pawn push beside whose
// to-square a pawn of the side to move stands (no legality test); the
// en-passant file is then stored in *file.
int EnPassantFilePossible(int* file);
