# "evl" on the start position with the built-in parameters (no values.txt).
#
# Where the numbers come from (White to move, every term summed Black-positive
# and turned round at the end):
# - The position is symmetric: material (3900 each; imbalance 0 for a
#   configuration that is its own colour swap), piece-square sum, pawn
#   structure, pieces, mobility, threats (equal counts: both sides get
#   ThreatToMove[4] = 0) and development all cancel.
# - No king is attacked: every square around each king is covered only by
#   its own men, so each zone square code has bit 7 set and KingZoneDanger
#   gives 0; no piece reaches a zone or a safe check; the queens' distance
#   (7) and the rooks' and queens' file terms (own pawn below) add nothing.
#   danger = 0 for both, the attack value is 0, ToMoveBonus stays 0.
# - Shelter: KingSquareShelter[e1] = 3, castling still allowed: u = v = 0
#   (CastleBase 0, pawns on their second rank, pattern bytes 0), so s = 3;
#   ShelterMaterialScale is 0, so s = 0: shelter_penalty 0 for both.
# - Queen checks: no square around either king is reachable by the other
#   queen, n = 0, QueenSafeCheck[0] = 5: full for the side to move (White,
#   FinalScore -= 5), half for the other (Black, FinalScore += 5 >> 1 = 2).
#   FinalScore = -3.
# - Tempo: current_phase 0, TempoTable[0] = 8; White to move:
#   FinalScore -= 8 -> -11, score = -FinalScore = 11.
# - Attack lines: KingAttackTable[0 + 8] = 8, ShelterScale[0] = 8:
#   8 * 8 >> 4 = 4 for both; Shelter[0] = 0; Dng = 4 + 0.
!programs all
> evl
> q
< Heuristic = 11
< PassedVector[BLACK] = 00000000 PassedVector[WHITE] = 00000000
< current_phase = 0, black_phase = 0, white_phase = 0
< Material[WHITE] = 3900 thread_board.Material[BLACK] = 3900 EvaluateMaterial() = 0
< ENDING(WHITE) = 0 ENDING(BLACK) = 0
< thread_eval_info.shelter_penalty[BLACK] = 0 thread_eval_info.shelter_penalty[WHITE] = 0
< thread_eval_info.danger[BLACK] = 0 thread_eval_info.danger[WHITE] = 0
< Attacks[ChangeSide(thread_board.SideToMove)] = 4
< Attacks[thread_board.SideToMove] = 4
< Shelter[BLACK] = 0 Shelter[WHITE] = 0
< Dng = 4
