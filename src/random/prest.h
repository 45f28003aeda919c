// The one random stream of a run (MT19937 with array seeding) and the radical inverse used by
// the quiet start.
#pragma once

#include <cstdint>

#include "base/constants.h"

namespace tesmo {

struct Sim;

// Generator state of the 32-bit Mersenne Twister; mti = 625 marks a generator never seeded.
// The words of the stream are tempered when the state is made anew, four at a time, so that a
// draw is one load: out[k] is mt[k] tempered for every k from mti on.
struct Mt19937 {
  static constexpr int N = 624;  // words of the state [count]
  std::uint32_t mt[N] = {};      // the state [32-bit words]
  int mti = N + 1;               // next word to draw, N + 1 = never seeded [index]
  std::uint32_t out[N] = {};     // the state's words tempered: the stream's words [32-bit words]
};

void init_genrand(Mt19937& g, std::uint32_t seed);
void init_by_array(Mt19937& g, const std::uint32_t* init_key, int key_length);
// The output function of the generator: a word of the state, tempered.
inline std::uint32_t temper(std::uint32_t y) {
  y ^= (y >> 11);
  y ^= (y << 7) & 0x9d2c5680U;
  y ^= (y << 15) & 0xefc60000U;
  y ^= (y >> 18);
  return y;
}
// All 624 words of the state anew and tempered, seeding a generator never seeded with 5489
// first.
void refill(Mt19937& g);
// The tempered words anew from the state, for a state set from outside (a restored run).
void retemper(Mt19937& g);
// The next word of the stream (inline: the hot loops draw one or more words per particle).
inline std::uint32_t genrand_int32(Mt19937& g) {
  if (g.mti >= Mt19937::N) [[unlikely]]
    refill(g);
  return g.out[g.mti++];
}

// The word `ahead` draws after the next one, without drawing anything; false when it lies
// beyond the words the generator holds now. Only for looking ahead (prefetching memory).
inline bool peek_int32(const Mt19937& g, int ahead, std::uint32_t& out) {
  if (g.mti + ahead >= Mt19937::N) return false;
  out = g.out[g.mti + ahead];
  return true;
}

// Uniform variate in [0, 1], both ends included (float rounding of u/(2^32 - 1)). frand(s)
// draws it from the run's stream; it is inline and defined with the Sim record (ardun.h).
inline float frand_of(std::uint32_t u) {
  return static_cast<float>(static_cast<double>(u) * inv_2_32_minus_1);
}
inline float frand(Sim& s);

// Base-2 radical inverse: bit k of num contributes 2^-(k+1).
double revers(unsigned int num);

// Quiet-start table: Index[n] is n with its 21 low bits reversed.
void fill_index(Sim& s);

}  // namespace tesmo
