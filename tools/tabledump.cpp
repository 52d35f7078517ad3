// Test tool: builds the start-up tables (reading "values.txt" from the
// working directory like the engine) and prints them for comparison across
// programs and thread counts.
//   tabledump hashes    one line "name hash" per start-up table
//   tabledump sigmoids  the five sigmoid tables in full
#include <cstdio>
#include <cstring>

#include "board/attacks.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "eval/material.h"
#include "eval/params.h"
#include "eval/setup_tables.h"
#include "eval/sigmoid.h"
#include "shell/startup.h"

namespace {

// FNV-1a over the bytes of a table.
uint64_t Hash(const void* data, size_t size) {
  // Each byte is XORed into the running value, which is then multiplied by the 64-bit FNV prime,
  // so the hash covers every byte of the object in memory order.
  const unsigned char* p = static_cast<const unsigned char*>(data);
  uint64_t h = 0xcbf29ce484222325ULL;
  for (size_t i = 0; i < size; i++) {
    h ^= p[i];
    h *= 0x100000001b3ULL;
  }
  return h;
}

// Gives the table's name as text, its address and its size in bytes, so it works only on objects
// whose full type is visible here; for a pointer, sizeof would give only the pointer's size.
#define TABLE(t) {#t, &(t), sizeof(t)}

void PrintHashes() {
  struct Entry { const char* name; const void* data; size_t size; };
  // The hashes are printed in this order, so outputs from two builds can be compared line by line.
  const Entry tables[] = {
      TABLE(MaterialTable), TABLE(LowMaterialRows), TABLE(PruneRate),
      TABLE(PawnEndgameSigmoid), TABLE(PressureSigmoid), TABLE(AttackHorrorSigmoid),
      TABLE(DefendHorrorSigmoid), TABLE(HorrorSigmoid),
      TABLE(NotFileMask), TABLE(RanksAbove), TABLE(RanksBelow), TABLE(AdjacentFiles),
      TABLE(FrontThreeWhite), TABLE(FrontThreeBlack), TABLE(FileAheadWhite), TABLE(FileAheadBlack),
      TABLE(WhitePawnSquare), TABLE(WhitePawnSquareWide), TABLE(BlackPawnSquare), TABLE(BlackPawnSquareWide),
      TABLE(EdgeOpposition), TABLE(LightSquares), TABLE(DarkSquares), TABLE(TrappedRookMask),
      TABLE(ByteHighBit), TABLE(ByteLowBit), TABLE(ByteBitCount), TABLE(ByteReverse), TABLE(PawnFileClass),
      TABLE(KnightDistance), TABLE(KnightIntercept), TABLE(PieceSquareTable),
      TABLE(MoveGainTableMg), TABLE(MoveGainTableEg),
      TABLE(PawnAttacks), TABLE(KnightAttacks), TABLE(KingAttacks), TABLE(InBetween), TABLE(RectangleMask),
      TABLE(PassedPawnMask), TABLE(RaysStorage), TABLE(Direction), TABLE(RookMagic), TABLE(BishopMagic),
      TABLE(RookShift), TABLE(BishopShift), TABLE(RookTable), TABLE(BishopTable),
      TABLE(RookPseudoAttacks), TABLE(BishopPseudoAttacks), TABLE(QueenPseudoAttacks),
      TABLE(ZobristKeys), TABLE(CastleKeys), TABLE(EpKeys),
      TABLE(FlankPieceSquare), TABLE(PinBonus), TABLE(PawnConnected), TABLE(KingSquareShelter),
      TABLE(PstKingMg), TABLE(RookVsMinorsPasser), TABLE(QueenMobility),
  };
  // The hash is zero-padded to 16 hex digits, so every line has the same shape.
  for (const Entry& t : tables) std::printf("%s %016llx\n", t.name, (unsigned long long)Hash(t.data, t.size));
}

// size counts int32_t elements, not bytes; each value is printed after a space on a single line.
void PrintTable(const char* name, const int32_t* table, int size) {
  std::printf("table %s", name);
  for (int i = 0; i < size; i++) std::printf(" %d", table[i]);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  // With no argument the mode is "hashes", and any word other than "sigmoids" also prints the
  // hashes.
  const char* mode = argc > 1 ? argv[1] : "hashes";
  // The tables must be built before they are hashed or printed, since this step fills them,
  // including reading values.txt from the working directory.
  BuildStartupTables();
  if (std::strcmp(mode, "sigmoids") == 0) {
    PrintTable("PawnEndgameSigmoid", PawnEndgameSigmoid, PAWN_ENDGAME_SIGMOID_SIZE);
    PrintTable("PressureSigmoid", PressureSigmoid, PRESSURE_SIGMOID_SIZE);
    PrintTable("AttackHorrorSigmoid", AttackHorrorSigmoid, HORROR_WEIGHT_SIGMOID_SIZE);
    PrintTable("DefendHorrorSigmoid", DefendHorrorSigmoid, HORROR_WEIGHT_SIGMOID_SIZE);
    PrintTable("HorrorSigmoid", HorrorSigmoid, HORROR_SIGMOID_SIZE);
  } else {
    PrintHashes();
  }
  return 0;
}
