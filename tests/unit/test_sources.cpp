// Volume sources (rate, profiles, temperature gradient, time table), heating, and secondary
// emission (yields, angular cap, energy balance, placement, channel order).
#include <gtest/gtest.h>

#include <cmath>

#include "collisions/somef.h"
#include "deck_fixture.h"
#include "sources/sources.h"

namespace tesmo::testing {

namespace {

// A deck with the first source `g10` (group 10) and room for 2e5 particles per species;
// species 0 takes the whole source share, nothing is loaded.
std::string source_deck(const std::string& g10, const std::map<int, std::string>& more = {}) {
  std::map<int, std::string> g = {{2, "0.0 0.0 16 0 200000 0.0 0"}, {10, g10}};
  for (const auto& [k, v] : more) g[k] = v;
  std::string e = species_block({{2, "0 1 1 0 0"}, {5, "1.0 1.0 1.0 0.0 0.0"}});
  return make_deck(g, e + species_block({{2, "0 1 1 0 0"}}, true));
}

// Largest deviation of a histogram of n draws from probabilities p, in standard deviations.
double worst_sigma(const std::vector<int>& counts, const std::vector<double>& p, int n) {
  double worst = 0;
  for (size_t b = 0; b < p.size(); b++) {
    const double sd = std::sqrt(n * p[b] * (1 - p[b]));
    worst = std::max(worst, std::fabs(counts[b] - n * p[b]) / sd);
  }
  return worst;
}

// Histogram of species-0 positions in `bins` equal bins over [lo, hi]; all must lie inside.
std::vector<int> histogram(const Sim& s, double lo, double hi, int bins) {
  std::vector<int> h(bins, 0);
  for (int i = 0; i < s.np[0]; i++) {
    const double x = s.x[0][i];
    EXPECT_TRUE(x >= lo && x <= hi) << x;
    int b = static_cast<int>((x - lo) / (hi - lo) * bins);
    h[std::min(std::max(b, 0), bins - 1)]++;
  }
  return h;
}

}  // namespace

TEST_F(DeckTest, SourceRateCarriesTheFraction) {
  Sim& s = startup(source_deck("1 0.0 0.005 0.0 0.0 0 0.0 0.0"));
  clear(s);
  s.Src_con[0] = 0.25f;
  std::vector<int> counts;
  for (int step = 1; step <= 12; step++) {
    psrc(s);
    counts.push_back(s.np[0]);
  }
  EXPECT_EQ(counts, (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3}));
  EXPECT_EQ(s.np[1], 0);  // no share for the protons
}

// Statistical tolerance of the profile tests: 5 standard deviations of each bin count.
TEST_F(DeckTest, SourceProfiles) {
  const int N = 100000;
  struct Case {
    const char* g10;
    double lo, hi;          // the region [cells]
    std::vector<double> p;  // expected share of each of its bins
  };
  std::vector<double> uniform(8, 1.0 / 8), half_sine(8);
  for (int b = 0; b < 8; b++)
    half_sine[b] = 0.5 * (std::cos(M_PI * b / 8) - std::cos(M_PI * (b + 1) / 8));
  std::vector<Case> cases = {
      {"1 0.0 0.002 0.004 0.0 0 0.0 0.0", 2, 6, uniform},
      {"2 0.0 0.002 0.004 0.0 0 0.0 0.0", 2, 6, half_sine},
      {"4 0.0 0.005 0.0 0.0 0 0.0 0.0", 0, 10, uniform},   // alpha 0 over the system
      {"4 0.0 0.002 0.004 0.0 0 0.0 0.0", 2, 6, uniform},  // a region away from node 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.g10);
    Sim& s = startup(source_deck(c.g10));
    clear(s);
    s.Src_con[0] = N;
    psrc(s);
    ASSERT_EQ(s.np[0], N);
    const std::vector<int> h = histogram(s, c.lo, c.hi, 8);
    EXPECT_LT(worst_sigma(h, c.p, N), 5.0);
    // the half-sine leaves its edge bins the emptiest, the others are flat
    if (c.p == half_sine)
      EXPECT_LT(h[0], h[3] / 5);
    else
      EXPECT_GT(h[0], h[3] * 9 / 10);
  }
}

TEST_F(DeckTest, PotentialWeightedSourceFollowsThePotential) {
  const int N = 100000;
  Sim& s = startup(source_deck("4 0.0 0.005 0.0 0.0 0 0.0 0.5"));
  clear(s);
  for (int j = 0; j < s.ng; j++) s.phi[j] = static_cast<float>(j);  // rising to the right
  s.Src_con[0] = N;
  psrc(s);
  ASSERT_EQ(s.np[0], N);
  // each cell's weight is exp(alpha (phi - phi_mid)); inside it the position is uniform
  std::vector<double> p(10);
  double sum = 0;
  for (int c = 0; c < 10; c++) sum += p[c] = std::exp(0.5 * (c - 5));
  for (double& v : p) v /= sum;
  const std::vector<int> h = histogram(s, 0, 10, 10);
  EXPECT_LT(worst_sigma(h, p, N), 5.0);
  EXPECT_GT(h[9], 50 * h[0]);
  std::vector<int> halves(2, 0);  // uniform within a cell
  for (int i = 0; i < s.np[0]; i++)
    if (s.x[0][i] >= 9) halves[s.x[0][i] < 9.5 ? 0 : 1]++;
  EXPECT_LT(worst_sigma(halves, {0.5, 0.5}, h[9]), 5.0);
}

TEST_F(DeckTest, TemperatureGradientAcrossTheSource) {
  // tasr 50 per cent over a 10-cell region centred at 5: g^2 = |1 - (x - 5)/10|
  Sim& s = startup(source_deck("1 0.0 0.005 0.0 0.0 1 50.0 0.0"));
  clear(s);
  ASSERT_FLOAT_EQ(s.tasr, 1.0f);
  s.np[0] = 1;
  for (double x : {5.0, 7.5, 2.5}) {
    SCOPED_TRACE(x);
    s.x[0][0] = x;
    const Mt19937 saved = s.rng;
    s.tas = 0;
    heatup(s, 0, 0, 1);
    const float v0[3] = {s.vx[0][0], s.vy[0][0], s.vz[0][0]};
    s.rng = saved;
    s.tas = 1;
    heatup(s, 0, 0, 1);
    const double g = std::sqrt(std::fabs(1.0 - (x - 5.0) / 10.0));
    EXPECT_NEAR(s.vx[0][0], v0[0] * g, 1e-6 * std::fabs(v0[0]));
    EXPECT_NEAR(s.vy[0][0], v0[1] * g, 1e-6 * std::fabs(v0[1]));
    EXPECT_NEAR(s.vz[0][0], v0[2] * g, 1e-6 * std::fabs(v0[2]));
    EXPECT_EQ(s.x[0][0], x);
  }
}

TEST_F(DeckTest, HeatingRedrawsInsideTheRegionKeepingTheDirection) {
  // the source covers cells 2 to 6 and heats; species 0 has its heating switch on
  std::string e = species_block(
      {{1, "-1.6022e-19 9.109e-31 1 1 1"}, {2, "0 1 1 0 0"}, {5, "1.0 1.0 1.0 0.0 0.0"}});
  Sim& s =
      startup(make_deck({{2, "0.0 0.0 16 0 1000 0.0 2"}, {10, "1 0.0 0.002 0.004 1.0 0 0.0 0.0"}},
                        e + species_block({{2, "0 1 1 0 0"}}, true)));
  clear(s);
  s.Src_con[0] = 0;
  ASSERT_EQ(s.ht_sp[0], 1);
  s.heat[0] = 0;  // heat on every push
  const double xs[4] = {3.0, 4.0, 5.5, 8.0};
  const float vs[4] = {1e-4f, -1e-4f, 2e-4f, 1e-4f};
  for (int i = 0; i < 4; i++) {
    s.x[0][i] = xs[i];
    s.vx[0][i] = vs[i];
    s.vy[0][i] = s.vz[0][i] = 0;
  }
  s.np[0] = 4;
  for (int& d : s.dinj) d = 1;
  adjust(s);
  ASSERT_EQ(s.np[0], 4);
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s.x[0][i], xs[i]);
    EXPECT_NE(s.vx[0][i], vs[i]);
    EXPECT_GT(s.vx[0][i] * vs[i], 0.0f);  // same sign along the field (x here)
    EXPECT_NE(s.vy[0][i], 0.0f);
  }
  EXPECT_EQ(s.vx[0][3], vs[3]);  // outside the region: untouched
}

TEST_F(DeckTest, SecondSourceTimeTable) {
  std::string g11 = "1 1 1e22 0.005 0.0 0.0 0 0.0 0.0";
  Sim& s = startup(source_deck("1 0.0 0.005 0.0 0.0 0 0.0 0.0", {{11, g11}}));
  // rows at steps 100 and 200 (dt = 1e-10 s)
  std::string path = write("table.dat", "2\n1.00001e-8 3.0\n2.00001e-8 1.0\n");
  s.dargv4 = path;
  struct Point {
    int step;
    float factor;
  };
  for (Point p : {Point{1, 1.02f}, Point{50, 2.0f}, Point{100, 3.0f}, Point{150, 2.0f},
                  Point{200, 1.0f}, Point{250, 1.0f}}) {
    s.tstep = p.step;
    EXPECT_NEAR(t_src(s, 0), p.factor, 1e-5) << p.step;
    EXPECT_EQ(t_src(s, 1), t_src(s, 0));  // other species reuse species 0's factor
  }
  EXPECT_EQ(s.tsrc, (ivec{100, 200}));

  struct Bad {
    const char* text;
  };
  for (Bad b : {Bad{"3\n1e-8 2.0\n2e-8 1.0\n"}, Bad{"2\n1e-8 x\n"}, Bad{"0\n"}, Bad{""},
                Bad{"2000000000\n1e-8 2.0\n"}}) {
    SCOPED_TRACE(b.text);
    Sim& t = startup(source_deck("1 0.0 0.005 0.0 0.0 0 0.0 0.0", {{11, g11}}));
    t.dargv4 = write("bad.dat", b.text);
    t.tstep = 1;
    EXPECT_EQ(fatal_message([&] { t_src(t, 0); }),
              "The source time table " + t.dargv4 +
                  " must hold a row count of at least 1 and as many rows of time and factor");
  }
  Sim& m = startup(source_deck("1 0.0 0.005 0.0 0.0 0 0.0 0.0", {{11, g11}}));
  m.dargv4 = dir + "/none.dat";
  EXPECT_EQ(fatal_message([&] { t_src(m, 0); }), "The file for cross-field heat flux is missing!");
  m.timed = 0;
  EXPECT_EQ(t_src(m, 0), 1.0f);
}

// ---- surfaces ----

TEST(Yields, ElectronLikeAndKinetic) {
  float g;
  gamma_ee(&g, 10.0f, 0.5f, 10.0f);
  EXPECT_FLOAT_EQ(g, 0.5f);  // the maximum at the energy of maximum yield
  gamma_ee(&g, 40.0f, 0.5f, 10.0f);
  EXPECT_FLOAT_EQ(g, static_cast<float>(0.5 * 4 * std::exp(-2.0)));
  EXPECT_NEAR(g / 0.5f, 0.54, 0.005);
  gamma_ee(&g, 2.5f, 0.5f, 10.0f);
  EXPECT_LT(g, 0.5f);
  gamma_ie(&g, 3.9f * 3.9f, 0.2f, 4.0f);  // slower than the threshold speed
  EXPECT_EQ(g, 0.0f);
  gamma_ie(&g, 6.0f * 6.0f, 0.2f, 4.0f);
  EXPECT_FLOAT_EQ(g, 0.4f);
}

class SurfaceTest : public DeckTest {
 protected:
  // Electrons emit electrons at both walls: type 0, maximum yield `seec` at 10 eV, emitted at
  // 2 eV, no energy cost.
  Sim& emitting(const std::string& seec = "0.3") {
    std::string e = species_block({{2, "0 1 1 0 0"},
                                   {8, "1 1 0 " + seec + " " + seec + " 0.0 0.0"},
                                   {9, "10.0 10.0 0 0 2.0 2.0"}});
    Sim& s = startup(
        make_deck({{2, "0.0 0.0 16 0 400000 0.0 0"}}, e + species_block({{2, "0 1 1 0 0"}}, true)));
    clear(s);
    return s;
  }
  // Mean number of secondaries per hit over n hits.
  double mean_yield(Sim& s, int n, float sigmd, float E, int k) {
    const int before = s.np[0] + s.np[1];
    for (int h = 0; h < n; h++) surfphys(s, 0, sigmd, E, k);
    return static_cast<double>(s.np[0] + s.np[1] - before) / n;
  }
};

TEST_F(SurfaceTest, WallHitsEmitIntoThePlasmaAndTheWallChargeBalances) {
  Sim& s = emitting("0.8");
  const float v = std::sqrt(s.E0[0][0][0]);  // normal incidence at the energy of maximum yield
  for (int k : {0, 1}) {
    SCOPED_TRACE(k);
    clear(s);
    s.F_temp[0] = s.F_tempRHS[0] = 0;
    for (int i = 0; i < 1000; i++) {
      s.x[0][i] = k == 0 ? -0.01 : s.xnc + 0.01;
      s.vx[0][i] = k == 0 ? -v : v;
      s.vy[0][i] = s.vz[0][i] = 0;
    }
    s.np[0] = 1000;
    for (int& d : s.dinj) d = 1;
    adjust(s);
    // every primary is absorbed; what is left are its secondaries, about 0.8 per hit
    EXPECT_EQ(k == 0 ? s.F_temp[0] : s.F_tempRHS[0], 1000.0f);
    EXPECT_NEAR(s.np[0], 800, 5 * std::sqrt(1000 * 0.8 * 0.2));
    for (int i = 0; i < s.np[0]; i++) {
      ASSERT_TRUE(s.x[0][i] >= 0 && s.x[0][i] <= s.xnc);
      ASSERT_TRUE(k == 0 ? s.vx[0][i] >= 0 : s.vx[0][i] <= 0);
    }
    // the left wall collected the primaries' charge less the secondaries'; the right none
    const float collected = k == 0 ? (1000 - s.np[0]) * s.q[0] / s.dt : 0.0f;
    EXPECT_NEAR(s.jwall[0], collected, 1e-4 * std::fabs(1000 * s.q[0] / s.dt));
  }
}

TEST_F(SurfaceTest, AngularEnhancementIsCappedAtSecantTwo) {
  Sim& s = emitting();
  ASSERT_EQ(s.Nsec[0], 1);
  ASSERT_EQ(s.srf[0][0], 1);
  ASSERT_EQ(s.srf[0][1], 1);
  const float En = s.E0[0][0][0];
  constexpr int n = 20000;
  // 5 standard deviations of the binomial mean
  auto tol = [](double p) { return 5 * std::sqrt(p * (1 - p) / n); };
  struct Case {
    float sigmd;
    double yield;
  };
  for (Case c : {Case{1.0f, 0.3}, Case{1.5f, 0.45}, Case{2.0f, 0.6}, Case{3.0f, 0.6}}) {
    SCOPED_TRACE(c.sigmd);
    EXPECT_NEAR(mean_yield(s, n, c.sigmd, En, 0), c.yield, tol(c.yield));
  }
  EXPECT_NEAR(mean_yield(s, n, 1.0f, 4 * En, 1), 0.3 * 4 * std::exp(-2.0), tol(0.16));
}

TEST_F(SurfaceTest, KineticEmissionNeedsTheThresholdSpeed) {
  Sim& s = emitting();
  s.sectype[0][0] = 1;
  s.seec[0][0][0] = 0.5f;  // yield per cell/step above the threshold speed
  s.E0[0][0][0] = 0.2f;    // threshold speed [cells/step]
  EXPECT_EQ(mean_yield(s, 1000, 1.0f, 0.19f * 0.19f, 0), 0.0);
  const double expect = 0.5 * (0.6 - 0.2);
  EXPECT_NEAR(mean_yield(s, 20000, 1.0f, 0.36f, 0), expect,
              5 * std::sqrt(expect * (1 - expect) / 20000));
}

TEST_F(SurfaceTest, ConstantYieldEmitsWholeAndFractionalParts) {
  Sim& s = emitting();
  s.sectype[0][0] = 2;
  s.seec[0][0][0] = 2.3f;
  const int n = 20000;
  std::vector<int> per_hit(5, 0);
  for (int h = 0; h < n; h++) {
    const int before = s.np[0];
    surfphys(s, 0, 1.0f, 100.0f, 0);
    per_hit[std::min(s.np[0] - before, 4)]++;
  }
  EXPECT_EQ(per_hit[0] + per_hit[1] + per_hit[4], 0);
  EXPECT_NEAR(per_hit[3] / static_cast<double>(n), 0.3, 5 * std::sqrt(0.21 / n));
  // each secondary left the left wall with its charge: the wall lost it
  const double charge = -s.np[0] * static_cast<double>(s.q[0]);  // summed in float: 1e-3
  EXPECT_NEAR(s.jwall[0], charge, 1e-3 * std::fabs(charge));
  // an emission costs Ew plus the secondary's energy: a primary of little energy emits less
  s.Ew[0][0][0] = 30.0f;
  const int before = s.np[0];
  surfphys(s, 0, 1.0f, 70.0f, 0);
  EXPECT_LE(s.np[0] - before, 2);
}

TEST_F(SurfaceTest, SecondariesStartInFrontOfTheirWallAndPayFromThePrimary) {
  Sim& s = emitting();
  const float svt = s.Tseec[0][0][0];
  for (int k : {0, 1}) {
    for (int h = 0; h < 200; h++) {
      float E = 1.0f;
      secinj(s, 0, 0, 0, &E, svt, k);
      const int i = s.np[0] - 1;
      const float vx = s.vx[0][i];
      const double x = s.x[0][i];
      ASSERT_GT(E, 0.9f);
      EXPECT_NEAR(1.0f - E, Ep(s, 0, i), 2e-7);  // the primary paid the secondary's energy
      if (k == 0) {
        ASSERT_GE(vx, 0.0f);
        ASSERT_TRUE(x >= 0 && x <= vx) << x;
      } else {
        ASSERT_LE(vx, 0.0f);
        ASSERT_TRUE(x <= s.xnc && x >= s.xnc + vx) << x;
      }
    }
  }
  // a primary with almost nothing left gives the secondary a random share of it
  for (float E0 : {1e-6f, 0.0f}) {
    float E = E0;
    secinj(s, 0, 0, 0, &E, svt, 0);
    const int i = s.np[0] - 1;
    EXPECT_GE(E, 0.0f);
    EXPECT_LE(E, E0);
    EXPECT_NEAR(E + Ep(s, 0, i), E0, 1e-12);
    EXPECT_TRUE(std::isfinite(s.vx[0][i]));
  }
}

TEST_F(SurfaceTest, TwoChannelsShareThePrimaryEnergyInRandomOrder) {
  Sim& s = emitting();
  // channel 0 emits electrons, channel 1 protons; each costs 10 units, the primary has 15
  s.Nsec[0] = 2;
  for (int c = 0; c < 2; c++) {
    s.sectype[0][c] = 2;
    s.secsp[0][c] = c;
    s.seec[0][c][1] = 1.0f;
    s.Ew[0][c][1] = 10.0f;
    s.Tseec[0][c][1] = 1e-4f;
    s.injtype[0][c][1] = 0;
  }
  const int n = 4000;
  for (int h = 0; h < n; h++) surfphys(s, 0, 1.0f, 15.0f, 1);
  EXPECT_EQ(s.np[0] + s.np[1], n);  // only the first channel of each hit can pay
  EXPECT_NEAR(s.np[1] / static_cast<double>(n), 0.5, 5 * std::sqrt(0.25 / n));
  EXPECT_EQ(s.jwall[0], 0.0f);  // the right wall's emission changes no wall charge
  EXPECT_EQ(s.jwall[1], 0.0f);
}

}  // namespace tesmo::testing

namespace tesmo::testing {

// A small source-sustained hydrogen plasma (27 Debye lengths, 10 eV, electrons heated in the
// source, absorbing walls, floating left wall): the particle count settles, and the plasma
// potential stands above both walls by about the sheath-plus-presheath estimate
// 1/2 ln[(mi/(2 pi me))/2] + ln 2 = 3.2 Te/e.
TEST_F(DeckTest, SourceSustainedPlasmaSettlesAtTheFloatingPotential) {
  std::string load = "1e15 10.0 10.0 0.0 0.0", share = "1.0 10.0 10.0 0.0 0.0";
  std::string e = species_block({{1, "-1.6022e-19 9.109e-31 1 1 1"}, {2, load}, {5, share}});
  std::string p = species_block({{2, load}, {5, share}}, true);
  Sim& s = startup(make_deck({{1, "2 64 2e6 1e-10 0.02 1e-4 1.0 0.0 0.0"},
                              {2, "0.0 0.0 16 0 20000 0.0 0"},
                              {7, "0 0 0 0 30000 0 0"},
                              {10, "1 6.6e21 0.00333 0.0 20.0 0 0.0 0.0"}},
                             e + p));
  // mean electron count over steps 15001-20000 and 25001-30000; potentials over 20001-30000
  double count[2] = {0, 0}, phi[3] = {0, 0, 0};
  for (int step = 1; step <= 30000; step++) {
    const bool end = cycle_step(s);
    ASSERT_EQ(end, step == 30000);
    if (step > 15000 && step <= 20000) count[0] += s.np[0] / 5000.0;
    if (step > 25000) count[1] += s.np[0] / 5000.0;
    if (step > 20000) {
      phi[0] += s.phi[0] / 10000.0;
      phi[1] += s.phi[s.nc / 2] / 10000.0;
      phi[2] += s.phi[s.nc] / 10000.0;
    }
  }
  EXPECT_NEAR(count[1] / count[0], 1.0, 0.1);
  EXPECT_GT(count[1], 500);
  const double Te = 10.0, estimate = 0.5 * std::log(1836.15 / (2 * M_PI) / 2) + std::log(2.0);
  EXPECT_NEAR((phi[1] - phi[0]) / Te, estimate, 0.5);
  EXPECT_NEAR((phi[1] - phi[2]) / Te, estimate, 0.5);
}

}  // namespace tesmo::testing
