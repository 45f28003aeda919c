// The random stream and the radical inverse.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iterator>
#include <random>

#include "driver/ardun.h"
#include "random/prest.h"

namespace tesmo {

TEST(Random, PublishedOutputsForTheFixedKey) {
  Mt19937 g;
  const std::uint32_t key[4] = {0x123, 0x234, 0x345, 0x456};
  init_by_array(g, key, 4);
  // first outputs of the reference implementation for this key
  const std::uint32_t expected[] = {1067595299U, 955945823U, 477289528U, 4107218783U, 4228976476U};
  for (std::uint32_t e : expected) EXPECT_EQ(genrand_int32(g), e);
}

TEST(Random, UnseededGeneratorSeedsItselfWith5489) {
  Mt19937 g;
  std::mt19937 ref(5489U);  // the library engine is the same generator
  for (int i = 0; i < 9999; i++) ASSERT_EQ(genrand_int32(g), ref()) << i;
  EXPECT_EQ(genrand_int32(g), 4123659995U);  // the 10000th output, fixed by the C++ standard
}

// Looking ahead gives the words the coming draws give and draws nothing; it gives up where
// the next words are not made yet (the draw there twists the state), also across a twist.
TEST(Random, PeekShowsTheComingWordsWithoutDrawingThem) {
  Mt19937 g;
  const std::uint32_t key[4] = {0x123, 0x234, 0x345, 0x456};
  init_by_array(g, key, 4);
  std::uint32_t u = 0;
  EXPECT_FALSE(peek_int32(g, 0, u));
  int seen = 0;
  for (int i = 0; i < 1300; i++) {
    Mt19937 future = g;
    std::uint32_t next = 0;
    for (int k = 0; k < 8; k++) {
      const bool have = peek_int32(g, k, u);
      const std::uint32_t w = genrand_int32(future);
      if (k == 0) next = w;
      if (have) {
        ASSERT_EQ(u, w) << i << " " << k;
        seen++;
      }
    }
    ASSERT_EQ(genrand_int32(g), next);  // the looks ahead drew nothing
  }
  EXPECT_GT(seen, 1200 * 7);  // nearly every look ahead is answered
}

// A state taken from outside (as a restored run takes the words and the place of a dump's
// companion) continues the stream once its tempered words are made anew from it.
TEST(Random, StateSetFromOutsideContinuesTheStream) {
  Mt19937 g;
  const std::uint32_t key[4] = {0x123, 0x234, 0x345, 0x456};
  init_by_array(g, key, 4);
  for (int i = 0; i < 1000; i++) genrand_int32(g);
  Mt19937 restored;
  std::copy(std::begin(g.mt), std::end(g.mt), std::begin(restored.mt));
  restored.mti = g.mti;
  retemper(restored);
  for (int i = 0; i < 2000; i++) ASSERT_EQ(genrand_int32(restored), genrand_int32(g)) << i;
}

TEST(Random, FrandEnds) {
  EXPECT_EQ(frand_of(0U), 0.0f);
  EXPECT_GT(frand_of(1U), 0.0f);
  EXPECT_EQ(frand_of(4294967295U), 1.0f);
  EXPECT_EQ(frand_of(4294967167U), 1.0f);  // the 129 largest values round to 1
  EXPECT_LT(frand_of(4294967166U), 1.0f);
}

TEST(Random, Revers) {
  EXPECT_EQ(revers(0), 0.0);
  EXPECT_EQ(revers(1), 0.5);
  EXPECT_EQ(revers(2), 0.25);
  EXPECT_EQ(revers(3), 0.75);
  EXPECT_EQ(revers(6), 0.375);
  EXPECT_EQ(revers(2097151), 1.0 - 1.0 / 2097152.0);
}

}  // namespace tesmo

// ---------- samplers ----------

#include <chrono>
#include <numeric>
#include <vector>

#include "collisions/somef.h"
#include "random/distfunc.h"

namespace tesmo {

namespace {
double seconds_of(const std::function<void()>& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
}  // namespace

TEST(Sampling, QuietStartTableOfTheFullMaxwellian) {
  std::vector<float> t(NTABLE);
  double total = 0;
  double secs = seconds_of([&] { total = rdist(-5, 5, NTABLE, t.data(), 1, 0); });
  std::printf("quiet-start table: %.3f s\n", secs);
  EXPECT_NEAR(total, 2.50663, 5e-6);
  EXPECT_NEAR(t[0], -4.879, 1e-3);
  EXPECT_NEAR(t[NTABLE - 1], 4.887, 1e-3);
  EXPECT_LT(std::fabs(t[NTABLE / 2 - 1]), 1e-5);
  EXPECT_LT(std::fabs(t[NTABLE / 2]), 1e-5);
  EXPECT_TRUE(std::is_sorted(t.begin(), t.end()));
}

TEST(Sampling, HalfMaxwellianTableAndItsMirror) {
  std::vector<float> t(512);
  rdist(-5, 0, 512, t.data(), 1, 0);
  EXPECT_NEAR(t[0], -3.297, 1e-3);
  EXPECT_NEAR(t[511], -0.00067, 2e-5);
  Sim s;
  init_by_array(s.rng, std::array<std::uint32_t, 4>{0x123, 0x234, 0x345, 0x456}.data(), 4);
  float vx, vy, vz;
  fmaxwell(s, &vx, &vy, &vz, 2.0f);
  const std::vector<float>& f = s.samplers.fmaxwell_table;
  ASSERT_EQ(f.size(), 1024u);
  for (int i = 0; i < 1024; i++) ASSERT_EQ(f[i], -f[1023 - i]) << i;
  EXPECT_EQ(f[0], t[0]);
}

TEST(Sampling, DirectionalHalfMaxwellianFollowsItsSign) {
  Sim s;
  float vx, vy, vz;
  for (int dir : {1, -1}) {
    for (int i = 0; i < 2000; i++) {
      int R = table_index(frand(s), NTABLE);
      maxwell(s, &vx, &vy, &vz, 1.5f, 1.0f, 0.0f, 0.0f, R, 1.0f, 0.0f, dir);
      ASSERT_TRUE(dir > 0 ? vx >= 0 : vx <= 0) << vx;
    }
  }
  for (float e : s.samplers.maxwell_table) ASSERT_LE(e, 0.0f);
  // direction 0 draws it: both signs appear about equally often
  int positive = 0;
  for (int i = 0; i < 4000; i++) {
    maxwell(s, &vx, &vy, &vz, 1.0f, 1.0f, 0.0f, 0.0f, 1000000, 1.0f, 0.0f, 0);
    positive += vx > 0;
  }
  EXPECT_NEAR(positive, 2000, 200);
}

TEST(Sampling, UniformOneSelectsTheLastEntry) {
  EXPECT_EQ(table_index(1.0f, NTABLE), NTABLE - 1);
  EXPECT_EQ(table_index(1.0f, 1024), 1023);
  EXPECT_EQ(table_index(0.0f, 1024), 0);
  EXPECT_EQ(table_index(0.99999994f, 1024), 1023);
}

TEST(Sampling, QuietStartDrawMatchesTheTableAndTheMoments) {
  Sim s;
  float vx, vy, vz;
  // with bmag = 0 the field direction has no effect; drifts are added in the wall frame
  maxwelli(s, &vx, &vy, &vz, 2.0f, 1.0f, 0.5f, -0.25f, NTABLE - 1, 0.3f, 0.7f);
  EXPECT_FLOAT_EQ(vx, s.samplers.maxwelli_table[NTABLE - 1] * 2.0f + 0.5f);
  // the perpendicular components form a Gaussian of the given thermal speed
  double sum2 = 0;
  const int n = 20000;
  for (int i = 0; i < n; i++) {
    maxwelli(s, &vx, &vy, &vz, 1.0f, 3.0f, 0.0f, 0.0f, i, 1.0f, 0.0f);
    sum2 += static_cast<double>(vy) * vy;
  }
  EXPECT_NEAR(std::sqrt(sum2 / n), 3.0, 0.06);
  // in a field along x (cos 1, sin 0) the result equals the unmagnetised one up to rounding
  Sim a, b;
  b.bmag = 1.0f;
  float ax, ay, az, bx, by, bz;
  maxwelli(a, &ax, &ay, &az, 1.0f, 2.0f, 0.1f, 0.2f, 12345, 1.0f, 0.0f);
  maxwelli(b, &bx, &by, &bz, 1.0f, 2.0f, 0.1f, 0.2f, 12345, 1.0f, 0.0f);
  EXPECT_FLOAT_EQ(ax, bx);
  EXPECT_FLOAT_EQ(ay, by);
  EXPECT_FLOAT_EQ(az, bz);
}

TEST(Sampling, WallInjectionTablesAndTheColdBeam) {
  Sim s;
  s.nsp = 2;
  s.vnpart = {{0.2f, 0.3f}, {0.0f, 0.0f}};
  s.vnpar0 = {{0.1f, 0.0f}, {0.05f, -0.07f}};
  s.vnperpt = {{0.2f, 0.3f}, {0.0f, 0.0f}};
  s.vnperp0 = {{0.0f, 0.0f}, {0.01f, 0.02f}};
  s.parvell.assign(2, std::vector<float>(NTABLE, 0.0f));
  s.parvelr.assign(2, std::vector<float>(NTABLE, 0.0f));
  float vx, vy, vz;
  double secs = seconds_of([&] { vmaxwell0(s, &vx, &vy, &vz, 0); });
  secs += seconds_of([&] { vmaxwell1(s, &vx, &vy, &vz, 0); });
  std::printf("injection tables, both walls: %.3f s\n", secs);
  EXPECT_TRUE(std::is_sorted(s.parvell[0].begin(), s.parvell[0].end()));
  EXPECT_GE(s.parvell[0][0], 0.0f);
  EXPECT_LE(s.parvelr[0][NTABLE - 1], 0.0f);
  EXPECT_TRUE(
      std::all_of(s.parvell[1].begin(), s.parvell[1].end(), [](float v) { return v == 0; }));
  // a species with no thermal spread enters as a cold beam and draws no variate for vx
  Mt19937 before = s.rng;
  vmaxwell0(s, &vx, &vy, &vz, 1);
  EXPECT_EQ(vx, 0.05f);
  EXPECT_EQ(vy, 0.0f);
  EXPECT_FLOAT_EQ(vz, 0.01f);
  Mt19937 expect = before;
  genrand_int32(expect);
  genrand_int32(expect);  // only the perpendicular pair
  EXPECT_EQ(genrand_int32(s.rng), genrand_int32(expect));
  vmaxwell1(s, &vx, &vy, &vz, 1);
  EXPECT_EQ(vx, 0.07f);
}

TEST(Sampling, SecondaryEmissionHalfMaxwellian) {
  Sim s;
  s.inj_max = 0;
  s.parvels.assign(1, std::vector<float>(NTABLE, 0.0f));
  float vx, vy, vz;
  double mean = 0;
  for (int i = 0; i < 20000; i++) {
    secdist(s, &vx, &vy, &vz, 0);
    ASSERT_GE(vx, 0.0f);
    mean += vx;
  }
  // the flux-weighted half-Maxwellian of unit temperature has a mean of sqrt(pi/2)
  EXPECT_NEAR(mean / 20000, std::sqrt(M_PI / 2), 0.02);
}

TEST(Sampling, IndexTableIsTheBitReversalPermutation) {
  Sim s;
  double secs = seconds_of([&] { fill_index(s); });
  std::printf("Index table: %.3f s\n", secs);
  ASSERT_EQ(s.Index.size(), 2097152u);
  EXPECT_EQ(s.Index[0], 0);
  EXPECT_EQ(s.Index[1], 1048576);
  EXPECT_EQ(s.Index[2], 524288);
  std::vector<char> seen(2097152, 0);
  for (int i = 0; i < 2097152; i++) {
    const int v = s.Index[i];
    // each entry is revers(i) scaled to the table length, entry for entry
    ASSERT_EQ(v, static_cast<int>(revers(static_cast<unsigned>(i)) * 2097152.0)) << i;
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 2097152);
    ASSERT_FALSE(seen[v]) << v;
    seen[v] = 1;
  }
}

TEST(Sampling, SquaredSpeed) {
  Sim s;
  s.vx = {{3.0f}};
  s.vy = {{4.0f}};
  s.vz = {{12.0f}};
  EXPECT_EQ(Ep(s, 0, 0), 169.0f);
}

}  // namespace tesmo
