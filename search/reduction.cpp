// Depth change of a reduced search of a late move.
#include "search/extensions.h"
#include "search/search.h"

// Indexed by clamp(gap / 25, -20, 20) + 20.
const int32_t ReductionByGap[41] = {-100, -100, -100, -100, -100, -100, -100, -100, -24, -24, -24, -24, -24, -24,
                                    -4,   -3,   -3,   -2,   -2,   3,    4,    3,    -3,  -3,  -3,  -3,  -4,  -4,
                                    -6,   -6,   -6,   -6,   -15,  -15,  -15,  -15,  -15, -15, -15, -15, -15};
const int32_t ReductionByRate[11] = {4, 2, 1, 0, -1, -2, -3, -4, -5, -6, -8};

int ReductionDepthChange(const ReductionInputs& in) {
  const int count = in.count, gap = in.gap, depth = in.depth, ext = in.ext;
  // Base from the move count, the node type and the evaluation gap.
  int b;
  if (gap > 300) b = in.nodeType == CUT_NODE ? count - 4 : in.nodeType == PV_NODE ? count - 8 : count + 7;
  else b = in.nodeType == CUT_NODE ? count - 13 : in.nodeType == PV_NODE ? count - 33 : count + 7;
  if ((in.moveFlags & MF_CHECK) && in.nodeType != ALL_NODE) b -= 9;
  b -= ReductionByGap[Max(-20, Min(20, gap / 25)) + 20];
  b += ReductionByRate[Min(in.pruneRate, 10)];
  // Depth change from the base.
  int r;
  bool toFlags = false;
  if (b <= -34) r = ext - 4;
  else if (b <= -3) r = ext - 8;
  else if (count <= 2) {
    r = ext - 8;
    toFlags = true;
  } else if (b <= 25) r = ext - 12;
  else if (count <= 4) {
    r = ext - 12;
    toFlags = true;
  } else if (b <= 42) r = ext - 16;
  else r = ext - 20;
  // Extra reductions late in the list.
  if (!toFlags) {
    if (depth + r >= 8 && count > 12 && in.deeperAllowed) r -= 4;
    if (depth + r >= 8 && !in.improving && count > 16 && in.moveScore <= 0) r -= 4;
  }
  // Flag rules for moves that do not lose material.
  if (!in.losing) {
    auto gainRule = [&]() {
      if (r < -8 && gap > 0 && gap < in.gain && in.gain > 5 && count <= 15) r = -8;
    };
    if (in.moveFlags != 0) {
      r = Max(r, 4 - depth);
      if (r < -8) {
        if (in.moveFlags & (MF_CHECK | MF_PASSED_PUSH)) r = -8;
        else gainRule();
      }
    } else {
      if (count < 8) r = Max(r, 4 - depth);
      gainRule();
    }
  }
  // Floors: at least two plies for a move that must not be pruned, and
  // always at least two plies less than the parent.
  if (in.notPrunable) r = Max(r, 8 - depth);
  return Min(r, -8);
}

