// Slot of a key in a hash table of any size, without a division.
#pragma once
#include <cstdint>

// TableDivisor, the reciprocal of a table size (16 bytes):
//   Size        u32  the size the reciprocal belongs to (0 = none yet)
//   (padding)
//   Reciprocal  u64  ceil(2^64 / Size), wrapped to 0 for Size 1
struct TableDivisor {
  uint32_t Size = 0;
  uint64_t Reciprocal = 0;
};

// x modulo n (n > 0), the slot of a key whose low 32 bits are x in a table of
// n entries. The tables are sized in megabytes, so n is seldom a power of
// two, and a 32-bit division on every probe costs more than two multiplies.
// With c = ceil(2^64 / n), the fraction part of c * x (mod 2^64) times n,
// shifted down by 64, is x mod n exactly for every 32-bit x and n (Lemire,
// Kaser and Kurz, "Faster remainder by direct computation", 2019). The
// reciprocal is remade whenever n differs from the size it was made for, so
// any code may resize a table by writing its entry count. Without 128-bit
// products (the 32-bit build) the remainder is taken directly.
inline uint32_t TableIndex(uint32_t x, uint32_t n, TableDivisor& d) {
#ifdef __SIZEOF_INT128__
  if (d.Size != n) {
    d.Size = n;
    d.Reciprocal = ~uint64_t(0) / n + 1;
  }
  return uint32_t((static_cast<unsigned __int128>(d.Reciprocal * x) * n) >> 64);
#else
  (void)d;
  return x % n;
#endif
}
