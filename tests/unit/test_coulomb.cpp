// Binary Coulomb collisions: the pair collision against an independent evaluation of its angle,
// the pairing rules counted through the random stream, and relaxation rates of whole runs
// against the NRL Plasma Formulary.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "collisions/collisions.h"
#include "deck_fixture.h"
#include "fields/fields.h"
#include "random/prest.h"

namespace tesmo::testing {

namespace {

constexpr double QE = 1.6022e-19;  // [C]
constexpr double ME = 9.109e-31;   // [kg], as in the test species block
constexpr double EPS0 = 8.854187817e-12;

struct Vel {
  float x, y, z;
};

double len(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

// Angle between the relative velocities before and after a collision.
double turn_angle(Vel a1, Vel a2, Vel b1, Vel b2) {
  const double ux = a1.x - a2.x, uy = a1.y - a2.y, uz = a1.z - a2.z;
  const double wx = b1.x - b2.x, wy = b1.y - b2.y, wz = b1.z - b2.z;
  const double c = (ux * wx + uy * wy + uz * wz) / (len(ux, uy, uz) * len(wx, wy, wz));
  return std::acos(std::fmax(-1.0, std::fmin(1.0, c)));
}

// Temperature [eV] of one velocity component of a species, about its mean.
double temperature(const Sim& s, int isp, const fvec& v) {
  double sum = 0, sum2 = 0;
  const int n = s.np[isp];
  for (int i = 0; i < n; i++) {
    sum += v[i];
    sum2 += static_cast<double>(v[i]) * v[i];
  }
  const double mean = sum / n;
  return 2 * s.Escale[isp] * (sum2 / n - mean * mean);
}

double kinetic(const Sim& s, int isp) {
  double e = 0;
  for (int i = 0; i < s.np[isp]; i++)
    e += static_cast<double>(s.vx[isp][i]) * s.vx[isp][i] +
         static_cast<double>(s.vy[isp][i]) * s.vy[isp][i] +
         static_cast<double>(s.vz[isp][i]) * s.vz[isp][i];
  return s.Escale[isp] * e;
}

}  // namespace

class CoulombTest : public DeckTest {
 protected:
  // Electrons and protons (a third electron species on request) on 10 cells, colliding
  // species 0 .. ccc-1, empty at the start.
  Sim& coulomb(int ccc, int nsp = 2) {
    std::string tail =
        species_block({{2, "0 1.0 1.0 0.0 0.0"}}) + species_block({{2, "0 1.0 1.0 0.0 0.0"}}, true);
    if (nsp == 3) tail += species_block({{2, "0 1.0 1.0 0.0 0.0"}});
    char g1[96], g12[64];
    std::snprintf(g1, sizeof g1, "%d 10 1e10 1e-10 0.01 1e-4 1.0 0.0 0.0", nsp);
    std::snprintf(g12, sizeof g12, "%d 1e16 1.0 1", ccc);
    Sim& s = startup(make_deck({{1, g1}, {2, "0.0 0.0 16 0 4000 0.0 0"}, {12, g12}}, tail));
    init_genrand(s.rng, 5489);
    return s;
  }
};

// One pair collision: the pair's momentum and the size of the relative velocity stay, and the
// relative velocity turns by the angle the text defines, drawn from the stream independently:
// chi = sqrt(|ln R| coef / U^3), replaced by a uniform angle up to pi/2 above pi/2.
TEST_F(CoulombTest, PairCollisionConservesAndTurnsByTheDrawnAngle) {
  Sim& s = coulomb(2);
  const float me = s.m[0], mp = s.m[1];
  struct Case {
    const char* what;
    Vel v1, v2;
    float m1, m2, coef;
    double mass1, mass2;  // masses whose momentum the collision keeps
    bool capped;
  } cases[] = {
      {"like particles", {0.3f, -0.1f, 0.2f}, {-0.1f, 0.2f, 0.05f}, 0.5f, 0.5f, 1e-3f, 1, 1, false},
      {"relative velocity along z",
       {0.1f, 0.2f, 0.5f},
       {0.1f, 0.2f, -0.1f},
       0.5f,
       0.5f,
       1e-3f,
       1,
       1,
       false},
      {"proton on electron",
       {0.01f, 0.0f, -0.02f},
       {0.4f, -0.3f, 0.1f},
       s.m_0,
       s.m_1,
       1e-3f,
       mp,
       me,
       false},
      {"strong: the cap", {0.3f, -0.1f, 0.2f}, {-0.1f, 0.2f, 0.05f}, 0.5f, 0.5f, 1e3f, 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int trial = 0; trial < 20; trial++) {
      Mt19937 copy = s.rng;  // the same draws, taken by the test: the azimuth, then R
      genrand_int32(copy);
      const double R = frand_of(genrand_int32(copy));
      const double U = len(c.v1.x - c.v2.x, c.v1.y - c.v2.y, c.v1.z - c.v2.z);
      double chi = std::sqrt(std::fabs(std::log(R)) * c.coef / (U * U * U));
      ASSERT_EQ(chi > 1.570796327, c.capped);
      if (c.capped) chi = frand_of(genrand_int32(copy)) * 1.570796327;

      Vel a = c.v1, b = c.v2;
      const Mt19937 before = s.rng;
      ccvel(s, &a.x, &a.y, &a.z, &b.x, &b.y, &b.z, c.m1, c.m2, c.coef);
      EXPECT_EQ(draws_between(before, s.rng), c.capped ? 3 : 2);
      EXPECT_NEAR(turn_angle(c.v1, c.v2, a, b), chi, 2e-6);
      EXPECT_NEAR(len(a.x - b.x, a.y - b.y, a.z - b.z), U, 1e-6 * U);
      const double P[3][2] = {{c.mass1 * c.v1.x + c.mass2 * c.v2.x, c.mass1 * a.x + c.mass2 * b.x},
                              {c.mass1 * c.v1.y + c.mass2 * c.v2.y, c.mass1 * a.y + c.mass2 * b.y},
                              {c.mass1 * c.v1.z + c.mass2 * c.v2.z, c.mass1 * a.z + c.mass2 * b.z}};
      const double scale = (c.mass1 + c.mass2) * U;
      for (const auto& p : P) EXPECT_NEAR(p[1], p[0], 1e-6 * scale);
    }
  }
}

// The state word that tempering turns into y: each step of the tempering is undone in turn,
// the shifted ones by repeating the step until every bit is fixed.
std::uint32_t untemper(std::uint32_t y) {
  std::uint32_t x = y ^ (y >> 18);
  y = x;
  for (int k = 0; k < 3; k++) x = y ^ ((x << 15) & 0xefc60000U);
  y = x;
  for (int k = 0; k < 5; k++) x = y ^ ((x << 7) & 0x9d2c5680U);
  y = x;
  for (int k = 0; k < 3; k++) x = y ^ (x >> 11);
  return x;
}

// At the cap itself the number of draws follows the angle exactly: with R set through the
// stream at the bottom of its binade (where |ln R| is largest for its exponent), in it and at 1,
// and coefficients one float step and 10^-6 on either side of the one that puts chi at pi/2,
// ccvel draws a third number exactly when the independent evaluation of chi is above pi/2.
TEST_F(CoulombTest, PairCollisionDrawsTheCapExactlyAtItsEdge) {
  Sim& s = coulomb(2);
  const Vel v1{0.3f, -0.1f, 0.2f}, v2{-0.1f, 0.2f, 0.05f};
  const double U = len(v1.x - v2.x, v1.y - v2.y, v1.z - v2.z);
  frand(s);  // the generator's array is filled: the next draws read mt[1], mt[2], mt[3]
  int capped = 0, below = 0;
  for (std::uint32_t word : {0x80000000U, 0x40000000U, 0x00400000U, 0x80000200U, 0xc0000000U,
                             0x12345678U, 0xffffffffU}) {
    const double R = frand_of(word);
    ASSERT_GT(R, 0.0);
    const double edge = 1.570796327 * 1.570796327 * U * U * U / std::fabs(std::log(R));
    const float c0 = static_cast<float>(edge);
    for (float coef :
         {c0, std::nextafter(c0, 0.0f), std::nextafter(c0, 1e30f),
          static_cast<float>(edge * (1 - 1e-6)), static_cast<float>(edge * (1 + 1e-6))}) {
      if (!std::isfinite(coef)) continue;  // R = 1: no coefficient reaches the cap
      const bool over = std::sqrt(std::fabs(std::log(R)) * coef / (U * U * U)) > 1.570796327;
      (over ? capped : below)++;
      s.rng.mti = 1;
      s.rng.mt[2] = untemper(word);
      retemper(s.rng);
      ASSERT_EQ(s.rng.out[2], word);
      Vel a = v1, b = v2;
      ccvel(s, &a.x, &a.y, &a.z, &b.x, &b.y, &b.z, 0.5f, 0.5f, coef);
      EXPECT_EQ(s.rng.mti - 1, over ? 3 : 2) << "R " << R << " coef " << coef;
    }
  }
  EXPECT_GT(capped, 10);
  EXPECT_GT(below, 10);
}

// Equal velocities turn nothing (the capped angle acts on a zero relative velocity); a cell
// coefficient of 0 deflects nothing even when the stream gives R = 0, where |ln R| is infinite.
TEST_F(CoulombTest, PairCollisionWithoutEffect) {
  Sim& s = coulomb(2);
  Vel a{0.2f, -0.3f, 0.1f}, b = a;
  Mt19937 before = s.rng;
  ccvel(s, &a.x, &a.y, &a.z, &b.x, &b.y, &b.z, 0.5f, 0.5f, 1e-3f);
  EXPECT_EQ(draws_between(before, s.rng), 3);  // U = 0: the cap draws a third number
  EXPECT_TRUE(a.x == 0.2f && a.y == -0.3f && a.z == 0.1f && b.x == 0.2f && b.y == -0.3f &&
              b.z == 0.1f);

  frand(s);         // the generator's array is filled: the next draws read mt[1], mt[2]
  s.rng.mt[2] = 0;  // tempering maps 0 to 0, so the second draw, R, is exactly 0
  retemper(s.rng);
  Vel c{0.3f, 0.1f, 0.0f}, d{-0.2f, 0.0f, 0.1f};
  ccvel(s, &c.x, &c.y, &c.z, &d.x, &d.y, &d.z, 0.5f, 0.5f, 0.0f);
  EXPECT_TRUE(c.x == 0.3f && c.y == 0.1f && c.z == 0.0f && d.x == -0.2f && d.y == 0.0f &&
              d.z == 0.1f);
}

// The draws of one call count the collisions: one draw per particle for the order, two per
// collision while no angle reaches the cap. Cells hold (species 0, species 1): cell 2 (5, 2),
// cell 5 (1, 3), cell 8 (0, 4); an electron at the right wall takes no part. Same-species
// collisions: 2 + 1 | 0 + 1 | 0 + 2 = 6; species 0 against 1: 2 + 1 + 0 = 3.
TEST_F(CoulombTest, PairsPerCellCountedThroughTheStream) {
  Sim& s = coulomb(2);
  const int counts[3][3] = {{2, 5, 2}, {5, 1, 3}, {8, 0, 4}};
  for (const auto& c : counts)
    for (int isp = 0; isp < 2; isp++)
      for (int k = 0; k < c[1 + isp]; k++)  // fast and spread: small angles, no cap
        place(s, isp, c[0] + 0.1 + 0.15 * k, 0.3f * (k + 1) * (isp ? -1 : 1), 0.1f * k, 0.05f);
  place(s, 0, s.xnc, 0.2f);
  accum(s);
  const int draws = s.np[0] + s.np[1] + 2 * (6 + 3);
  ASSERT_LT(draws, 624);
  const Mt19937 before = s.rng;
  bincc(s);
  EXPECT_EQ(draws_between(before, s.rng), draws);
  EXPECT_EQ(s.vx[0][s.np[0] - 1], 0.2f);  // the particle at the wall is untouched
}

// An odd count leaves exactly one particle of the cell out, a different one from call to call;
// with ccc = 1 nothing but species 0 changes and no cell list is kept.
TEST_F(CoulombTest, OddCellLeavesOneOutAndCcc1TouchesOnlySpecies0) {
  Sim& s = coulomb(1);
  for (int k = 0; k < 5; k++) place(s, 0, 3.2 + 0.1 * k, 0.2f * k, 0.1f, -0.1f * k);
  for (int k = 0; k < 4; k++) place(s, 1, 3.3 + 0.1 * k, 0.01f * k, 0.0f, 0.0f);
  accum(s);
  std::set<int> left_out;
  for (int call = 0; call < 20; call++) {
    for (int k = 0; k < 5; k++) {
      s.vx[0][k] = 0.2f * k;
      s.vy[0][k] = 0.1f;
      s.vz[0][k] = -0.1f * k;
    }
    bincc(s);
    int unchanged = 0, which = -1;
    for (int k = 0; k < 5; k++)
      if (s.vx[0][k] == 0.2f * k && s.vy[0][k] == 0.1f && s.vz[0][k] == -0.1f * k) {
        unchanged++;
        which = k;
      }
    ASSERT_EQ(unchanged, 1) << "call " << call;
    left_out.insert(which);
  }
  EXPECT_GE(left_out.size(), 3u);
  for (int k = 0; k < 4; k++) EXPECT_EQ(s.vx[1][k], 0.01f * k);
  for (const ivec& row : s.Ldav[0]) EXPECT_TRUE(row.empty());
}

// With ccc = 3 the third species collides only with itself: alone in a cell it keeps its
// velocity beside a colliding electron and proton.
TEST_F(CoulombTest, ThirdSpeciesHasOnlySameSpeciesCollisions) {
  Sim& s = coulomb(3, 3);
  place(s, 0, 4.5, 0.3f, 0.0f, 0.1f);
  place(s, 1, 4.4, -0.01f, 0.02f, 0.0f);
  place(s, 2, 4.6, 0.2f, -0.1f, 0.0f);
  place(s, 2, 7.5, 0.2f, -0.1f, 0.0f);
  place(s, 2, 7.6, -0.2f, 0.1f, 0.05f);
  accum(s);
  bincc(s);
  EXPECT_NE(s.vx[0][0], 0.3f);  // the electron and the proton met each other
  EXPECT_NE(s.vx[1][0], -0.01f);
  EXPECT_TRUE(s.vx[2][0] == 0.2f && s.vy[2][0] == -0.1f && s.vz[2][0] == 0.0f);
  EXPECT_NE(s.vx[2][1], 0.2f);  // the pair of cell 7 collided
}

// A cell may hold any number of particles: 1501 electrons and 1501 protons in one cell all
// collide, with one another and each with its partner of the other species.
TEST_F(CoulombTest, CellListsGrowBeyondAThousand) {
  Sim& s = coulomb(2);
  const int n = 1501;
  for (int k = 0; k < n; k++) {
    place(s, 0, 6 + 0.9 * k / n, 0.3f * std::sin(k), 0.2f * std::cos(k), 0.1f);
    place(s, 1, 6 + 0.9 * k / n, 0.003f * std::cos(k), 0.0f, -0.002f * std::sin(k));
  }
  accum(s);
  bincc(s);
  ASSERT_EQ(s.Ldav[0][6].size(), static_cast<std::size_t>(n));
  ASSERT_EQ(s.Ldav[1][6].size(), static_cast<std::size_t>(n));
  int moved = 0;  // protons changed although one of them had no same-species partner
  for (int k = 0; k < n; k++)
    if (s.vx[1][k] != 0.003f * static_cast<float>(std::cos(k)) || s.vy[1][k] != 0.0f) moved++;
  EXPECT_EQ(moved, n);
}

// ---- relaxation of whole runs against the NRL Plasma Formulary ----
// Uniform, field-free, periodic systems over 5 mm at 1e20 m^-3, run through the main cycle; the
// twin species that the periodic walls add move along without colliding. Each test compares
// the measured decay of a temperature difference with the formulary's equations integrated
// from the measured start, as the ratio of the two rates fitted over the whole decay.

namespace {

// e^2 / (4 pi eps0) [J m]: the formulary's Gaussian e^2 in SI
constexpr double E2 = QE * QE / (4 * M_PI * EPS0);

// Temperature isotropization of a species by its own collisions (formulary, "Temperature
// isotropization"): dTperp/dt = -nu (Tperp - Tpar), dTpar/dt = 2 nu (Tperp - Tpar).
double isotropization_rate(double Tpar, double Tperp, double n, double lambda, double m) {
  const double A = Tperp / Tpar - 1;
  const double pre =
      2 * std::sqrt(M_PI) * E2 * E2 * n * lambda / (std::sqrt(m) * std::pow(Tpar * QE, 1.5));
  double bracket = 4.0 / 15;  // the limit A -> 0
  if (A > 1e-6) bracket = (-3 + (A + 3) * std::atan(std::sqrt(A)) / std::sqrt(A)) / (A * A);
  if (A < -1e-6) bracket = (-3 + (A + 3) * std::atanh(std::sqrt(-A)) / std::sqrt(-A)) / (A * A);
  return pre * bracket;
}

// Temperature relaxation between species a and b (formulary, "Temperature relaxation"):
// dT_a/dt = nu (T_b - T_a), nu = 1.8e-19 (m_a m_b)^1/2 Z_a^2 Z_b^2 n_b lambda /
// (m_a T_b + m_b T_a)^3/2 in grams, cm^-3 and eV. The 1.8e-19 is (8 sqrt(2 pi)/3) e^4 over
// eV^3/2 in Gaussian units, rounded; it is used unrounded here, in SI.
double equilibration_rate(double ma, double mb, double Ta, double Tb, double nb, double lambda) {
  const double C = 8 * std::sqrt(2 * M_PI) / 3 * E2 * E2;
  return C * std::sqrt(ma * mb) * nb * lambda / std::pow((ma * Tb + mb * Ta) * QE, 1.5);
}

// Measured over predicted rate: the least-squares slope of ln(d0/d) of the run against that of
// the prediction, sample by sample.
double rate_ratio(const std::vector<double>& run, const std::vector<double>& pred) {
  double sxy = 0, sxx = 0;
  for (std::size_t k = 1; k < run.size(); k++) {
    const double y = std::log(run[0] / run[k]), x = std::log(pred[0] / pred[k]);
    sxy += x * y;
    sxx += x * x;
  }
  return sxy / sxx;
}

// Steps of the main cycle until the temperature difference d() of the run has fallen to 1/e of
// its start; the differences after each step.
template <class D>
std::vector<double> decay(Sim& s, D d) {
  std::vector<double> out = {d()};
  while (out.back() > out[0] / M_E && out.size() < 20000) {
    if (cycle_step(s)) break;
    out.push_back(d());
  }
  return out;
}

std::string relaxation_deck(int nsp, int nc, int per_species, const char* dt,
                            const std::string& tail) {
  char g1[128], g2[64], g12[64];
  std::snprintf(g1, sizeof g1, "%d %d %.9g %s 5e-3 1e-4 1.0 0.0 0.0", nsp, nc,
                1e20 * 1e-4 * 5e-3 / per_species, dt);
  std::snprintf(g2, sizeof g2, "0.0 0.0 16 0 %d 0.0 3", per_species + 100);
  std::snprintf(g12, sizeof g12, "%d 1e20 0.0 1", nsp);
  return make_deck({{1, g1},
                    {2, g2},
                    {6, "0 0.0 0.0"},
                    {7, "0 0 0 0 1000000 0 0"},
                    {8, "0 0 0 0 0.0 0.0025"},
                    {12, g12}},
                   tail);
}

}  // namespace

// (a) Electrons loaded with Tpar = 10 eV along x and Tperp = 20 eV relax towards isotropy at
// the formulary's rate, with the run's own Coulomb logarithm.
TEST_F(CoulombTest, IsotropizationAtTheFormularyRate) {
  const int N = 20000;
  const std::string deck =
      relaxation_deck(1, 50, N, "1e-10",
                      species_block({{2, "1e20 10.0 20.0 0.0 0.0"}, {5, "0.0 15.0 15.0 0.0 0.0"}}));
  std::string path = write("iso.inp", deck);
  char* argv[] = {const_cast<char*>("tesmo1"), path.data()};
  prepare_run(*sim, 2, argv);
  Sim& s = *sim;
  ASSERT_EQ(s.np[0], N);
  const double n = s.np[0] * s.nc2p / s.wt[0] / (s.area * s.length), lambda = s.LL[0];
  auto Tpar = [&] { return temperature(s, 0, s.vx[0]); };
  auto Tperp = [&] { return 0.5 * (temperature(s, 0, s.vy[0]) + temperature(s, 0, s.vz[0])); };
  const double E0 = kinetic(s, 0);
  double a = Tpar(), b = Tperp();
  const double nu0 = isotropization_rate(a, b, n, lambda, ME);
  const std::vector<double> run = decay(s, [&] { return Tperp() - Tpar(); });

  std::vector<double> pred = {b - a};
  const int sub = 20;
  for (std::size_t k = 1; k < run.size(); k++) {
    for (int j = 0; j < sub; j++) {
      const double nu = isotropization_rate(a, b, n, lambda, ME), d = nu * (b - a) * s.dt / sub;
      a += 2 * d;
      b -= d;
    }
    pred.push_back(b - a);
  }
  const double ratio = rate_ratio(run, pred);
  std::printf(
      "isotropization: Coulomb log %.3f, initial rate 3 nu = %.4g 1/s, 1/e after %zu "
      "steps, measured / predicted rate %.4f, kinetic energy changed by %.2g\n",
      lambda, 3 * nu0, run.size() - 1, ratio, kinetic(s, 0) / E0 - 1);
  EXPECT_NEAR(ratio, 1.0, 0.2);
  EXPECT_NEAR(kinetic(s, 0) / E0, 1.0, 1e-6);
}

// (b) Electrons at 20 eV and ions of 100 electron masses at 5 eV equilibrate at the
// formulary's electron-ion rate, with the run's electron-ion Coulomb logarithm, while the
// collisions of each species with itself keep both near Maxwellian.
TEST_F(CoulombTest, ElectronIonEquilibrationAtTheFormularyRate) {
  const int N = 5000;
  const double mi = 100 * ME;
  const std::string tail =
      species_block({{2, "1e20 20.0 20.0 0.0 0.0"}, {5, "0.0 20.0 20.0 0.0 0.0"}}) +
      species_block({{1, "1.6022e-19 9.109e-29 1 1 0"},
                     {2, "1e20 5.0 5.0 0.0 0.0"},
                     {5, "0.0 5.0 5.0 0.0 0.0"}},
                    true);
  std::string path = write("eq.inp", relaxation_deck(2, 2, N, "1e-10", tail));
  char* argv[] = {const_cast<char*>("tesmo1"), path.data()};
  prepare_run(*sim, 2, argv);
  Sim& s = *sim;
  ASSERT_EQ(s.np[0], N);
  ASSERT_EQ(s.np[1], N);
  const double n = s.np[0] * s.nc2p / s.wt[0] / (s.area * s.length), lambda = s.LL_01;
  auto T = [&](int isp) {
    return (temperature(s, isp, s.vx[isp]) + temperature(s, isp, s.vy[isp]) +
            temperature(s, isp, s.vz[isp])) /
           3;
  };
  const double E0 = kinetic(s, 0) + kinetic(s, 1);
  double te = T(0), ti = T(1);
  const double nu0 = equilibration_rate(ME, mi, te, ti, n, lambda);
  const std::vector<double> run = decay(s, [&] { return T(0) - T(1); });

  std::vector<double> pred = {te - ti};
  const int sub = 20;
  for (std::size_t k = 1; k < run.size(); k++) {
    for (int j = 0; j < sub; j++) {
      const double d = equilibration_rate(ME, mi, te, ti, n, lambda) * (ti - te) * s.dt / sub;
      te += d;  // equal densities: the ions gain what the electrons lose
      ti -= d;
    }
    pred.push_back(te - ti);
  }
  const double ratio = rate_ratio(run, pred);
  const double E1 = kinetic(s, 0) + kinetic(s, 1);
  std::printf(
      "equilibration: Coulomb log %.3f, initial rate 2 nu = %.4g 1/s, 1/e after %zu "
      "steps, measured / predicted rate %.4f, kinetic energy changed by %.2g\n",
      lambda, 2 * nu0, run.size() - 1, ratio, E1 / E0 - 1);
  EXPECT_NEAR(ratio, 1.0, 0.2);
  EXPECT_NEAR(E1 / E0, 1.0, 1e-6);
}

}  // namespace tesmo::testing
