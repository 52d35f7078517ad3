// Retrograde consistency of whole tables: pawnless (KRvK, KBNvK, KQvKR),
// with pawns (KPvK) and symmetric with pawns on both sides (KPvKP). Every
// legal position with both sides to move: the WDL probe equals the best
// value over the moves, and is the same on the symmetric images and the
// colour mirror. bench/tb_sweep.sh runs the same check over all tables.
#include <gtest/gtest.h>

#include "tb_support.h"
#include "tb_sweep.h"

namespace {

class TbSweep : public SyzygyTablesTest, public testing::WithParamInterface<const char*> {};

// The sanitizer build checks every 29th position of the four-men tables:
// all of them would take it many minutes.
#if defined(__SANITIZE_ADDRESS__)
constexpr int FOUR_MEN_STRIDE = 29;
#else
constexpr int FOUR_MEN_STRIDE = 1;
#endif

}  // namespace

TEST_P(TbSweep, RetrogradeConsistent) {
  std::string name = GetParam();
  int men = int(name.size()) - 1;
  TbSweepResult r = SweepTable(name, men > 3 ? FOUR_MEN_STRIDE : 1);
  EXPECT_GT(r.positions, 1000u);
  EXPECT_EQ(r.failures, 0u) << name;
  EXPECT_EQ(r.retrograde, 0u) << name;
  EXPECT_EQ(r.images, 0u) << name;
  for (const std::string& e : r.examples) ADD_FAILURE() << name << ": " << e;
}

INSTANTIATE_TEST_SUITE_P(Tables, TbSweep, testing::Values("KRvK", "KPvK", "KBNvK", "KPvKP", "KQvKR"));
