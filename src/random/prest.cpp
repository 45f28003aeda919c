// The random stream: the 2002 reference MT19937 (init_genrand, init_by_array, genrand_int32),
// the single-precision uniform frand and the radical inverse revers.
#include "random/prest.h"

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

// Refill all 624 words at once, as the reference code does.
static void twist(Mt19937& g) {
  static constexpr std::uint32_t mag01[2] = {0x0U, MATRIX_A};
  const int N = Mt19937::N;
  int kk = 0;
  std::uint32_t y;
  for (; kk < N - M; kk++) {
    y = (g.mt[kk] & UPPER_MASK) | (g.mt[kk + 1] & LOWER_MASK);
    g.mt[kk] = g.mt[kk + M] ^ (y >> 1) ^ mag01[y & 0x1U];
  }
  for (; kk < N - 1; kk++) {
    y = (g.mt[kk] & UPPER_MASK) | (g.mt[kk + 1] & LOWER_MASK);
    g.mt[kk] = g.mt[kk + (M - N)] ^ (y >> 1) ^ mag01[y & 0x1U];
  }
  y = (g.mt[N - 1] & UPPER_MASK) | (g.mt[0] & LOWER_MASK);
  g.mt[N - 1] = g.mt[M - 1] ^ (y >> 1) ^ mag01[y & 0x1U];
  g.mti = 0;
}

void refill(Mt19937& g) {
  if (g.mti == Mt19937::N + 1) init_genrand(g, 5489U);  // never seeded
  twist(g);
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
