// 32-bit two's-complement arithmetic for sums and products of evaluation
// parameters. The parameters come from a text file and may be anything; with
// these helpers an absurd file gives absurd scores but never undefined
// behaviour. With sane parameters they equal the plain operators.
#pragma once
#include <cstdint>

inline int32_t Add32(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t Sub32(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
inline int32_t Mul32(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
inline void AddTo(int32_t& acc, int32_t v) { acc = Add32(acc, v); }
inline void SubFrom(int32_t& acc, int32_t v) { acc = Sub32(acc, v); }

inline int32_t Clamp32(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// The largest static score the evaluation gives (mates aside): well below the
// search's mate range, so that no parameter file can make the evaluation
// report a mate, and small enough for the 16-bit cache slots and the sums
// the search forms with it.
constexpr int32_t EVAL_SCORE_LIMIT = 30000;
inline int32_t BoundEvalScore(int32_t v) { return Clamp32(v, -EVAL_SCORE_LIMIT, EVAL_SCORE_LIMIT); }
