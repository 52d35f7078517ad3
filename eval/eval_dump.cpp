// The console's evaluation dump: the score of the current position and the
// figures behind its king safety.
#include "eval/eval_dump.h"

#include "board/position.h"
#include "eval/eval_inputs.h"
#include "eval/evaluate.h"
#include "eval/params.h"
#include "eval/pawns.h"
#include "eval/wrap32.h"

#include <cstdio>

// KingAttackTable read eight entries after the danger value, kept inside the
// table.
static int32_t DumpAttack(int danger, int shelterPenalty) {
  int i = Clamp32(danger, -8, 119) + 8;
  return Mul32(KingAttackTable[i], ShelterScale[Clamp32(shelterPenalty, 0, 63)]) >> 4;
}

// Prints the eight bits of a file set, file a first.
static void PrintBits8(int byte) {
  for (int i = 0; i < 8; i++) std::putchar(((byte >> i) & 1) ? '1' : '0');
}

void PrintEvaluation() {
  ThreadBoard& b = thread_board;
  EvalInfo& ei = thread_eval_info;
  ComputerSide = b.SideToMove;
  int score = -MATE;
  EvaluatePosition(&score);
  std::printf("Heuristic = %d\n", score);

  // An early result may have skipped the material information and the pawn
  // structure: load both for this position so that no line shows an older one.
  {
    ScorePair pairScore = ei.PairScore;
    uint64_t passed[2] = {ei.PassedPawns[WHITE], ei.PassedPawns[BLACK]};
    int32_t ending[2] = {ei.ENDING[WHITE], ei.ENDING[BLACK]};
    LoadMaterialInfo();
    EvaluatePawns();
    ei.PairScore = pairScore;
    ei.PassedPawns[WHITE] = passed[WHITE];
    ei.PassedPawns[BLACK] = passed[BLACK];
    ei.ENDING[WHITE] = ending[WHITE];
    ei.ENDING[BLACK] = ending[BLACK];
  }

  std::printf("PassedVector[BLACK] = ");
  PrintBits8(b.PawnEntry.PassedVector[BLACK]);
  std::printf(" PassedVector[WHITE] = ");
  PrintBits8(b.PawnEntry.PassedVector[WHITE]);
  std::printf("\n");
  std::printf("current_phase = %d, black_phase = %d, white_phase = %d\n", b.current_phase, b.black_phase,
              b.white_phase);
  std::printf("Material[WHITE] = %d thread_board.Material[BLACK] = %d EvaluateMaterial() = %d\n", b.Material[WHITE],
              b.Material[BLACK], ei.MaterialScore);
  auto ending = [&](int opponent) {
    int pm = b.PieceMaterial[opponent];
    return pm <= EndingThreshold || (!b.PieceBB[QUEEN][opponent] && pm <= EndingThresholdNoQueen) ? 1 : 0;
  };
  std::printf("ENDING(WHITE) = %d ENDING(BLACK) = %d\n", ending(BLACK), ending(WHITE));
  std::printf("thread_eval_info.shelter_penalty[BLACK] = %d thread_eval_info.shelter_penalty[WHITE] = %d\n",
              ei.shelter_penalty[BLACK], ei.shelter_penalty[WHITE]);
  std::printf("thread_eval_info.danger[BLACK] = %d thread_eval_info.danger[WHITE] = %d\n", ei.danger[BLACK],
              ei.danger[WHITE]);
  int s = b.SideToMove, o = 1 - s;
  int32_t attack = DumpAttack(ei.danger[s], ei.shelter_penalty[o]);
  std::printf("Attacks[ChangeSide(thread_board.SideToMove)] = %d\n", attack);
  std::printf("Attacks[thread_board.SideToMove] = %d\n", DumpAttack(ei.danger[o], ei.shelter_penalty[s]));
  std::printf("Shelter[BLACK] = %d Shelter[WHITE] = %d\n", Shelter[Clamp32(ei.shelter_penalty[BLACK], 0, 63)],
              Shelter[Clamp32(ei.shelter_penalty[WHITE], 0, 63)]);
  std::printf("Dng = %d\n", Add32(attack, Shelter[Clamp32(ei.shelter_penalty[o], 0, 63)]));
  std::fflush(stdout);
}
