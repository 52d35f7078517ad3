// The division-free slot of a key agrees with the remainder it replaces.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "board/table_index.h"
#include "eval/pawn_entry.h"
#include "search/hash.h"

namespace {

// Numerators where a rounding fault of the reciprocal would show first: the
// ends of the 32-bit range, the neighbours of multiples of n, and a spread
// of pseudo-random values.
std::vector<uint32_t> Numerators(uint32_t n) {
  std::vector<uint32_t> xs = {0u, 1u, 2u, 0x7fffffffu, 0x80000000u, 0xfffffffeu, 0xffffffffu};
  for (uint64_t k : {uint64_t(1), uint64_t(2), uint64_t(3), uint64_t(0xffffffffu) / n, uint64_t(0xffffffffu) / n - 1}) {
    const uint64_t m = k * n;
    for (uint64_t x : {m - 1, m, m + 1})
      if (x <= 0xffffffffu) xs.push_back(uint32_t(x));
  }
  uint64_t s = 0x9e3779b97f4a7c15ull ^ n;
  for (int i = 0; i < 2000; i++) {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    xs.push_back(uint32_t(s));
  }
  return xs;
}

void ExpectRemainders(uint32_t n, TableDivisor& d) {
  for (uint32_t x : Numerators(n)) {
    const uint32_t got = TableIndex(x, n, d);
    ASSERT_EQ(got, x % n) << "x " << x << " n " << n;
  }
}

// Odd, even, prime, power-of-two and extreme sizes, through one reciprocal
// that must follow every change of size.
TEST(TableIndex, EqualsRemainderForAnySize) {
  TableDivisor d;
  for (uint32_t n : {1u, 2u, 3u, 7u, 10u, 16u, 1000u, 0x40000u, 0x80000u, 645277u, 1000003u, 0x7fffffffu,
                     0x80000000u, 0x80000001u, 0xfffffffeu, 0xffffffffu, 1u, 7u})
    ExpectRemainders(n, d);
}

// Every size the "Hash" and "PawnHash" options can give.
TEST(TableIndex, EqualsRemainderForEveryMegabyteSize) {
  TableDivisor d;
  for (int entrySize : {int(sizeof(HashEntry)), int(sizeof(PawnHashEntry))})
    for (int mb = 1; mb <= MAX_HASH_MB; mb++) ExpectRemainders(uint32_t(EntriesForMb(mb, entrySize)), d);
}

}  // namespace
