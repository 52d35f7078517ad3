// The depth change of a reduced late move from its inputs.
#include <gtest/gtest.h>

#include "search/extensions.h"
#include "search/search.h"

namespace {

// Starting inputs that every case changes. Left as they are, they give -8, as the first case
// shows.
ReductionInputs Base() {
  ReductionInputs in{};
  in.depth = 40;
  in.ext = -4;
  in.count = 3;
  in.nodeType = PV_NODE;
  in.pruneRate = 3;  // rate term 0
  in.improving = true;
  return in;
}

// Each case's lambda overrides only the fields it names; the rest keep Base's values. For example,
// improving stays true unless a case sets it false.
TEST(Reduction, DepthChangeFromItsInputs) {
  struct Case {
    const char* what;
    void (*set)(ReductionInputs&);
    int expected;
  } cases[] = {
      {"early move of a PV node", [](ReductionInputs&) {}, -8},
      {"late move of an all node, both extra reductions",
       [](ReductionInputs& in) { in.nodeType = ALL_NODE, in.count = 20, in.deeperAllowed = true, in.improving = false; },
       -24},
      {"the same move near the horizon keeps two plies",
       [](ReductionInputs& in) {
         // The same inputs as the case above, but with depth 16 and notPrunable set, give -8
         // instead of -24.
         in.nodeType = ALL_NODE, in.count = 20, in.deeperAllowed = true, in.improving = false, in.depth = 16;
         in.notPrunable = true;
       },
       -8},
      {"a losing move skips the flag rules",
       [](ReductionInputs& in) { in.nodeType = ALL_NODE, in.count = 20, in.deeperAllowed = true, in.losing = true; },
       -20},
      {"gain rule", [](ReductionInputs& in) { in.count = 10, in.gap = 30, in.gain = 50; }, -8},
      {"no gain", [](ReductionInputs& in) { in.count = 10, in.gap = 30, in.gain = 10; }, -12},
      {"threat mark, rate 10, big gap at a cut node",
       [](ReductionInputs& in) { in.nodeType = CUT_NODE, in.count = 5, in.gap = 400, in.pruneRate = 500, in.moveFlags = MF_THREAT; },
       -16},
      {"passed-pawn push keeps two plies",
       [](ReductionInputs& in) {
         // Adding MF_PASSED_PUSH to the threat case above raises the change from -16 to -8.
         in.nodeType = CUT_NODE, in.count = 5, in.gap = 400, in.pruneRate = 500, in.moveFlags = MF_THREAT | MF_PASSED_PUSH;
       },
       -8},
      {"check at a cut node",
       [](ReductionInputs& in) { in.nodeType = CUT_NODE, in.count = 5, in.gap = 400, in.pruneRate = 500, in.moveFlags = MF_CHECK; },
       -8},
      {"second move of an all node goes to the flag rules",
       [](ReductionInputs& in) { in.nodeType = ALL_NODE, in.count = 2, in.deeperAllowed = true; }, -12},
      {"and never less than two plies below the parent",
       [](ReductionInputs& in) { in.nodeType = ALL_NODE, in.count = 2, in.depth = 10; }, -8},
  };
  // A fresh Base per case keeps one case's settings from carrying into the next.
  for (const Case& c : cases) {
    ReductionInputs in = Base();
    c.set(in);
    EXPECT_EQ(ReductionDepthChange(in), c.expected) << c.what;
  }
}

// The table is not monotone in the gap. Gaps 0 to 7 hold -100, gap 20 is positive at 4, gap 31 is
// -6, and gaps 32 and 40 both hold -15.
TEST(Reduction, GapTableEntriesByGap) {
  EXPECT_EQ(ReductionByGap[0], -100);
  EXPECT_EQ(ReductionByGap[7], -100);
  EXPECT_EQ(ReductionByGap[8], -24);
  EXPECT_EQ(ReductionByGap[20], 4);
  EXPECT_EQ(ReductionByGap[32], -15);
  EXPECT_EQ(ReductionByGap[40], -15);
  EXPECT_EQ(ReductionByGap[31], -6);
}

}  // namespace
