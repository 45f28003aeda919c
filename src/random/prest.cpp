// The random stream: the 2002 reference MT19937 (init_genrand, init_by_array, genrand_int32),
// the single-precision uniform frand and the radical inverse revers.
#include "random/prest.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/constants.h"
#include "driver/ardun.h"

namespace tesmo {

namespace {
constexpr int M = 397;
constexpr std::uint32_t MATRIX_A = 0x9908b0dfU;
constexpr std::uint32_t UPPER_MASK = 0x80000000U;
constexpr std::uint32_t LOWER_MASK = 0x7fffffffU;
}  // namespace

void init_genrand(Mt19937& g, std::uint32_t seed) {
  g.mt[0] = seed;
  for (g.mti = 1; g.mti < Mt19937::N; g.mti++) {
    std::uint32_t prev = g.mt[g.mti - 1];
    g.mt[g.mti] = 1812433253U * (prev ^ (prev >> 30)) + static_cast<std::uint32_t>(g.mti);
  }
}

void init_by_array(Mt19937& g, const std::uint32_t* init_key, int key_length) {
  const int N = Mt19937::N;
  init_genrand(g, 19650218U);
  int i = 1, j = 0;
  for (int k = (N > key_length ? N : key_length); k; k--) {
    std::uint32_t prev = g.mt[i - 1];
    g.mt[i] = (g.mt[i] ^ ((prev ^ (prev >> 30)) * 1664525U)) + init_key[j] +
              static_cast<std::uint32_t>(j);
    i++;
    j++;
    if (i >= N) {
      g.mt[0] = g.mt[N - 1];
      i = 1;
    }
    if (j >= key_length) j = 0;
  }
  for (int k = N - 1; k; k--) {
    std::uint32_t prev = g.mt[i - 1];
    g.mt[i] = (g.mt[i] ^ ((prev ^ (prev >> 30)) * 1566083941U)) - static_cast<std::uint32_t>(i);
    i++;
    if (i >= N) {
      g.mt[0] = g.mt[N - 1];
      i = 1;
    }
  }
  g.mt[0] = 0x80000000U;  // non-zero initial state guaranteed
}

namespace {

// One word of the recurrence: word k of the new state from words k and k + 1 of the old one
// and word `far` (k + 397 of the old state, or k - 227 of the new).
inline std::uint32_t next_word(std::uint32_t k, std::uint32_t k1, std::uint32_t far) {
  const std::uint32_t y = (k & UPPER_MASK) | (k1 & LOWER_MASK);
  return far ^ (y >> 1) ^ ((y & 0x1U) != 0 ? MATRIX_A : 0U);
}

#if defined(__SSE2__)
// Four words of the recurrence and the four tempered, as next_word and temper make them: words
// kk .. kk + 3 from kk .. kk + 4 and far .. far + 3, none of which the four change.
inline void four_words(std::uint32_t* mt, std::uint32_t* out, int kk, int far) {
  const __m128i upper = _mm_set1_epi32(static_cast<int>(UPPER_MASK));
  const __m128i lower = _mm_set1_epi32(static_cast<int>(LOWER_MASK));
  const __m128i one = _mm_set1_epi32(1);
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mt + kk));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mt + kk + 1));
  const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mt + far));
  const __m128i y = _mm_or_si128(_mm_and_si128(a, upper), _mm_and_si128(b, lower));
  // all ones where y is odd
  const __m128i odd = _mm_cmpeq_epi32(_mm_and_si128(y, one), one);
  const __m128i mag = _mm_and_si128(odd, _mm_set1_epi32(static_cast<int>(MATRIX_A)));
  const __m128i w = _mm_xor_si128(_mm_xor_si128(f, _mm_srli_epi32(y, 1)), mag);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(mt + kk), w);
  __m128i t = _mm_xor_si128(w, _mm_srli_epi32(w, 11));
  t = _mm_xor_si128(t, _mm_and_si128(_mm_slli_epi32(t, 7), _mm_set1_epi32(0x9d2c5680)));
  t = _mm_xor_si128(
      t, _mm_and_si128(_mm_slli_epi32(t, 15), _mm_set1_epi32(static_cast<int>(0xefc60000U))));
  t = _mm_xor_si128(t, _mm_srli_epi32(t, 18));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + kk), t);
}
#else
inline void four_words(std::uint32_t* mt, std::uint32_t* out, int kk, int far) {
  for (int k = 0; k < 4; k++) {
    mt[kk + k] = next_word(mt[kk + k], mt[kk + k + 1], mt[far + k]);
    out[kk + k] = temper(mt[kk + k]);
  }
}
#endif

// Word kk of the new state and its tempered word.
inline void one_word(std::uint32_t* mt, std::uint32_t* out, int kk, int far) {
  mt[kk] = next_word(mt[kk], mt[kk + 1], mt[far]);
  out[kk] = temper(mt[kk]);
}

// All 624 words at once, as the reference code makes them: words 0 .. 226 from the old words
// 397 on, words 227 .. 622 from the new words 0 on (each four from words made before them),
// the last from the new first word.
void twist(Mt19937& g) {
  constexpr int N = Mt19937::N;
  std::uint32_t *mt = g.mt, *out = g.out;
  int kk = 0;
  for (; kk + 4 <= N - M; kk += 4) four_words(mt, out, kk, kk + M);
  for (; kk < N - M; kk++) one_word(mt, out, kk, kk + M);
  for (; kk + 4 <= N - 1; kk += 4) four_words(mt, out, kk, kk + (M - N));
  for (; kk < N - 1; kk++) one_word(mt, out, kk, kk + (M - N));
  mt[N - 1] = next_word(mt[N - 1], mt[0], mt[M - 1]);
  out[N - 1] = temper(mt[N - 1]);
  g.mti = 0;
}

}  // namespace

void refill(Mt19937& g) {
  if (g.mti == Mt19937::N + 1) init_genrand(g, 5489U);  // never seeded
  twist(g);
}

void retemper(Mt19937& g) {
  for (int k = 0; k < Mt19937::N; k++) g.out[k] = temper(g.mt[k]);
}

double revers(unsigned int num) {
  double f = 0.5, sum = 0.0;
  while (num) {
    if (num & 1U) sum += f;
    f *= 0.5;
    num >>= 1;
  }
  return sum;
}

// Index[i] = (int)(revers(i)*2^21) is i with its 21 low bits in reverse order (the sum of
// powers of two is exact); each entry follows from the one of i/2 by one shift.
void fill_index(Sim& s) {
  s.Index.resize(2097152);
  int* index = s.Index.data();
  index[0] = 0;
  for (int i = 1; i < 2097152; i++) index[i] = (index[i >> 1] >> 1) | ((i & 1) << 20);
}

}  // namespace tesmo
