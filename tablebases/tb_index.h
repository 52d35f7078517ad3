// Position index encoding of the Syzygy tables: how the squares of the men
// of a position become one number within a value stream, and how large the
// index range of a stream is.
#pragma once
#include <array>
#include <cstdint>

constexpr int TB_MAX_MEN = 6;

// Constant tables (each entry follows from a simple rule; see tb_index.cpp).
extern const std::array<int8_t, 64> OffDiagonalSign;         // 0 on a1-h8, -1 below, +1 above
extern const std::array<uint8_t, 64> DiagonalMirror;         // square mirrored in a1-h8
extern const std::array<uint8_t, 64> TriangleSquare;         // 0..9 in the a1-d1-d4 triangle
extern const std::array<uint8_t, 64> LowerTriangleSquare;    // 0..27 below a1-h8, 28+ on it
extern const std::array<uint8_t, 64> DiagonalSquare;         // rank on a1-h8, 8+rank on h1-a8
extern const std::array<std::array<int16_t, 64>, 10> KingPairIndex;  // 0..461, -1 unused
extern const std::array<int, 3> PivotFactor;                 // leading-group size by type
extern const std::array<uint8_t, 64> LeadPawnOrder;          // 0..23 for files a-d
extern const std::array<uint8_t, 24> LeadPawnSquare;         // inverse of LeadPawnOrder
extern const std::array<uint8_t, 64> PawnSquareOrder;        // 47 .. 0 over ranks 2-7
extern const std::array<uint8_t, 8> FileFold;                // file folded onto a..d

// Built by InitTableIndexing.
extern int BinomialTable[5][64];
extern int LeadPawnIndexBase[5][24];
extern int LeadPawnFactor[5][4];

void InitTableIndexing();

// Group sizes of a stream's piece order. For a pawnless stream the leading
// group size follows from the encoding type; with pawns from the pawn counts
// (pawns[0] of the leading colour, pawns[1] of the other).
void PieceGroupSizes(int n, int encodingType, uint8_t sizes[TB_MAX_MEN], const uint8_t order[TB_MAX_MEN]);
void PawnGroupSizes(int n, const uint8_t pawns[2], uint8_t sizes[TB_MAX_MEN], const uint8_t order[TB_MAX_MEN]);

// Multipliers of the groups and the index range N of the stream. 0 when the
// order nibbles do not fit the groups (a damaged header).
uint64_t PieceIndexFactors(int32_t factors[TB_MAX_MEN], int n, int order, const uint8_t sizes[TB_MAX_MEN],
                           int encodingType);
uint64_t PawnIndexFactors(int32_t factors[TB_MAX_MEN], int n, int order, int order2, const uint8_t sizes[TB_MAX_MEN],
                          int fileGroup);

// Index of a position whose squares are given in piece order. The squares
// are flipped and sorted in place.
uint64_t PieceTableIndex(int n, int encodingType, const uint8_t sizes[TB_MAX_MEN], int squares[TB_MAX_MEN],
                         const int32_t factors[TB_MAX_MEN]);
uint64_t PawnTableIndex(int n, const uint8_t pawns[2], const uint8_t sizes[TB_MAX_MEN], int squares[TB_MAX_MEN],
                        const int32_t factors[TB_MAX_MEN]);

// File group (0..3) of the leading pawns squares[0 .. count-1]; moves a
// leading pawn with the smallest LeadPawnOrder to squares[0].
int LeadPawnFile(int squares[TB_MAX_MEN], int count);
