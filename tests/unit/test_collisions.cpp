// Collisions with the neutral gases: cross-section tables and files, scattering and energy
// sharing, the multi-step ionization table, and the Monte Carlo collisions checked against
// rates computed independently of the program.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "collisions/collisions.h"
#include "collisions/mccproc.h"
#include "collisions/somef.h"
#include "deck_fixture.h"
#include "fields/fields.h"

namespace tesmo::testing {

namespace {

constexpr double QE = 1.6022e-19;  // [C]
constexpr double ME = 9.109e-31;   // [kg], as in the test species block

// One gas of hydrogen mass at 0.03 eV on 100 cells of 1 mm (electrons are species 0, its ions
// species 1); every process off unless `g` switches it on.
std::map<int, std::string> one_gas(std::map<int, std::string> g = {}) {
  std::map<int, std::string> d = {{1, "2 100 1e6 1e-11 0.1 1e-4 1.0 0.0 0.0"},
                                  {2, "0.0 0.0 16 0 60000 0.0 0"},
                                  {13, "1 1 2 0 0 0"},
                                  {14, "1e20 1.67e-27 0.03 0 0.0"},
                                  {17, "0 0.0 0.0 1.0 100.0"},
                                  {18, "0 0.0 10.0 20.0 100.0"},
                                  {19, "0 0 0.0 15.0 30.0 100.0"}};
  for (const auto& [k, v] : g) d[k] = v;
  return d;
}

std::string empty_species(bool ion) { return species_block({{2, "0 1 1 0 0"}}, ion); }

std::string gas_deck(const std::map<int, std::string>& g, int ion_species = 1) {
  std::string tail = empty_species(false);
  for (int i = 0; i < ion_species; i++) tail += empty_species(true);
  return make_deck(one_gas(g), tail);
}

// A file of the cross-section format: S = slope*E between 0 and 5000 eV.
std::string linear_file(double slope) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "1\n0 0\n5000 %g\n", 5000 * slope);
  return buf;
}

std::string constant_file(double S) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "1\n0 %g\n5000 %g\n", S, S);
  return buf;
}

double dot(const float* a, const float* b) {
  return static_cast<double>(a[0]) * b[0] + static_cast<double>(a[1]) * b[1] +
         static_cast<double>(a[2]) * b[2];
}

// The three-segment law in double precision, for the independent rate integrals.
double segment_law(double E, double E0, double E1, double E2, double sm) {
  if (E <= E0) return 0;
  if (E <= E1) return sm * (E - E0) / (E1 - E0);
  if (E <= E2) return sm;
  return sm * E2 / std::log(E2) * std::log(E) / E;
}

// Maxwellian rate coefficient <sigma v> [m^3/s] of electrons at temperature T [eV].
template <class F>
double maxwell_rate(F sigma, double T) {
  double k = 0;
  const double dE = 0.001;
  for (double E = dE / 2; E < 60 * T + 200; E += dE) {
    const double f = 2 * std::sqrt(E / M_PI) * std::pow(T, -1.5) * std::exp(-E / T);
    k += sigma(E) * std::sqrt(2 * E * QE / ME) * f * dE;
  }
  return k;
}

}  // namespace

class CollisionTest : public DeckTest {
 protected:
  // The whole start-up on a deck, with the atomic-data directory in the test's directory.
  Sim& gas(const std::string& deck) {
    Sim& s = startup(deck);
    s.dargv3 = dir + "/";
    init_genrand(s.rng, 5489);  // seeded, so that draws_between counts from the first draw
    return s;
  }
  // Electron speed [cells/step] of an energy [eV].
  static float speed(const Sim& s, float E) { return std::sqrt(E / s.Escale[0]); }
  double cooled_ions(const std::string& line, int steps);
};

TEST_F(CollisionTest, ElectronTablesReadTheRightGridEntry) {
  write("eHel.txt", linear_file(1e-20));
  write("eHex.txt", linear_file(2e-20));
  write("eO2_i_PIC.txt", linear_file(3e-20));
  Sim& s = gas(gas_deck({{17, "1 0 0 0 0"}, {18, "1 0 0 0 0"}, {19, "4 0 0 0 0 0"}}));
  struct Case {
    float (*f)(Sim&, float);
    float E;
    double expect;  // the grid energy of the entry read, times the slope
  } cases[] = {
      {[](Sim& t, float E) { return sigma1(t, 0, E); }, 9.99f, 9.99e-20},    // fine entry 999
      {[](Sim& t, float E) { return sigma1(t, 0, E); }, 10.0f, 10e-20},      // coarse entry 10
      {[](Sim& t, float E) { return sigma1(t, 0, E); }, 5000.0f, 3999e-20},  // the last entry
      {[](Sim& t, float E) { return sigma1(t, 0, E); }, 10.6f, 11e-20},      // rounded
      {[](Sim& t, float E) { return sigma2(t, 0, E, 0); }, 19.99f, 2 * 19.98e-20},
      {[](Sim& t, float E) { return sigma2(t, 0, E, 0); }, 20.0f, 2 * 20e-20},
      {[](Sim& t, float E) { return sigma3(t, 0, E); }, 19.99f, 3 * 19.9e-20},  // fine 199
      {[](Sim& t, float E) { return sigma3(t, 0, E); }, 20.0f, 3 * 20e-20},     // coarse 20
  };
  for (const Case& c : cases) EXPECT_NEAR(c.f(s, c.E), c.expect, c.expect * 2e-6) << c.E;
}

TEST_F(CollisionTest, IonTablesFitsFormulasAndContinuation) {
  write("HHel.txt", linear_file(1e-20));
  write("HHcx.txt", linear_file(2e-20));
  Sim& s = gas(gas_deck({{26, "1 0 0 0 0"}}));
  EXPECT_NEAR(sigma4(s, 0, 0, 0.05f), 0.05e-20, 1e-27);              // fine entry 500
  EXPECT_NEAR(sigma4(s, 0, 0, 0.1f), 0.1e-20, 1e-27);                // middle entry 1
  EXPECT_NEAR(sigma4(s, 0, 0, 3999.9f), 3999e-20, 3999e-20 * 2e-6);  // coarse entry 3999, truncated
  EXPECT_EQ(sigma4(s, 0, 0, 4000.0f), 0.0f);  // the ion tables end at 4000 eV
  EXPECT_NEAR(sigma5(s, 0, 0, 25.7f), 2 * 25e-20, 1e-25);

  // a fitted pair a + b/sqrt(E) at E = 0
  Sim& f = gas(gas_deck({{26, "0 0 0 1e-19 2e-38"}}));
  EXPECT_FLOAT_EQ(sigma4(f, 0, 0, 0.0f), static_cast<float>(1e-19 + 2e-38f * 1e30));
  EXPECT_FLOAT_EQ(sigma4(f, 0, 0, 4.0f), static_cast<float>(1e-19 + 1e-38f));

  // a file starting at 5 eV: constant below its first and above its last energy
  write("eHel.txt", "2\n5 3e-20\n10 4e-20\n20 6e-20\n");
  Sim& c = gas(gas_deck({{17, "1 0 0 0 0"}}));
  EXPECT_FLOAT_EQ(sigma1(c, 0, 1.0f), 3e-20f);
  EXPECT_FLOAT_EQ(sigma1(c, 0, 7.5f), 3.5e-20f);
  EXPECT_FLOAT_EQ(sigma1(c, 0, 3000.0f), 6e-20f);

  // the three-segment law at its break points, and the hydrogen ionization fit
  Sim& g = gas(gas_deck({{17, "0 2e-19 1.0 5.0 50.0"}}));
  EXPECT_EQ(forig_el(g, 1.0f, 0), 0.0f);
  EXPECT_FLOAT_EQ(forig_el(g, 3.0f, 0), 1e-19f);
  EXPECT_EQ(forig_el(g, 5.0f, 0), 2e-19f);
  EXPECT_EQ(forig_el(g, 50.0f, 0), 2e-19f);
  EXPECT_NEAR(forig_el(g, 50.01f, 0), 2e-19, 2e-19 * 1e-3);
  EXPECT_EQ(feh_i(13.6f), 0.0f);
  EXPECT_NEAR(feh_i(100.0f), 5.8e-21, 0.05e-21);
}

TEST_F(CollisionTest, ScalingByDshortAppliesOnce) {
  write("eHel.txt", constant_file(1e-20));
  write("HHel.txt", constant_file(1e-19));
  write("DDel.txt", constant_file(3e-19));
  write("HHcx.txt", constant_file(2e-19));
  write("DDcx.txt", constant_file(4e-19));
  // two gases; the pairs (0,0) and (1,1) from files, (0,1) and (1,0) fitted
  std::map<int, std::string> g = {{1, "3 100 1e6 1e-11 0.1 1e-4 1.0 0.0 0.0"},
                                  {2, "0.0 0.0 16 0 100 2.0 0"},
                                  {13, "2 1 2 3 0 0"},
                                  {15, "1e20 3.34e-27 0.03 0 0.0"},
                                  {17, "1 0 0 0 0"},
                                  {20, "0 0.0 0.0 1.0 100.0"},
                                  {21, "0 0.0 10.0 20.0 100.0"},
                                  {22, "0 0.0 15.0 30.0 100.0"},
                                  {26, "1 0 0 0 0"},
                                  {27, "0 1e-19 0 5e-20 0"},
                                  {29, "0 2e-19 0 6e-20 0"},
                                  {30, "2 0 0 0 0"}};
  Sim& s =
      gas(make_deck(one_gas(g), empty_species(false) + empty_species(true) + empty_species(true)));
  for (int twice = 0; twice < 2; twice++) {
    EXPECT_FLOAT_EQ(sigma1(s, 0, 50.0f), 2e-20f);
    EXPECT_FLOAT_EQ(sigma4(s, 0, 0, 50.0f), 2e-19f);
    EXPECT_FLOAT_EQ(sigma4(s, 1, 1, 50.0f), 6e-19f);
    EXPECT_FLOAT_EQ(sigma5(s, 0, 0, 50.0f), 4e-19f);
    EXPECT_FLOAT_EQ(sigma5(s, 1, 1, 50.0f), 8e-19f);
    EXPECT_FLOAT_EQ(sigma4(s, 1, 0, 50.0f), 1e-19f);  // the fitted pair (ion 2, gas 1)
    EXPECT_FLOAT_EQ(sigma5(s, 0, 1, 50.0f), 4e-19f);  // the fitted pair (ion 1, gas 2)
  }
}

TEST_F(CollisionTest, BadSelectorsAndFilesStop) {
  struct Case {
    std::map<int, std::string> g;
    std::string message;
  } cases[] = {
      {{{17, "6 0 0 0 0"}}, "Data for electron-neutral (= 6) particle collisions is missing\n"},
      {{{26, "9 0 0 0 0"}}, "Data for ion-neutral particle collisionis is missing"},
      {{{17, "1 0 0 0 0"}}, "\nCan't find input file with cross-sections"},
      {{{26, "7 0 0 0 0"}}, "\nCan't find input file with cross-sections"},
  };
  for (const Case& c : cases) {
    Sim& s = gas(gas_deck(c.g));
    EXPECT_EQ(fatal_message([&] { mcc(s); }), c.message);
  }
  struct Bad {
    const char* text;
    const char* says;
  } files[] = {
      {"3\n0 1e-20\n1 2e-20\n", "must hold its last row index"},  // short
      {"1\n0 1e-20\n1 abc\n", "must hold its last row index"},    // text for a number
      {"-1\n", "must hold its last row index"},
      {"", "must hold its last row index"},
      {"1\n5 1e-20\n5 2e-20\n", "row 2: the energies must increase"},
      {"1\n0 nan\n1 1e-20\n", "row 1: cross section is not a finite number"},
      {"1\n0 1e-20\ninf 1e-20\n", "row 2: energy is not a finite number"},
  };
  for (const Bad& b : files) {
    const std::string path = write("bad.txt", b.text);
    const std::string m = fatal_message([&] { read_crossec(path); });
    EXPECT_NE(m.find("The cross-section file " + path), std::string::npos) << b.text << m;
    EXPECT_NE(m.find(b.says), std::string::npos) << b.text << m;
  }
}

TEST_F(CollisionTest, NewvelAngles) {
  Sim& s = gas(gas_deck({}));
  // no energy: the direction is kept exactly and only the azimuth is drawn
  float v[3] = {0.6f, 0.0f, 0.8f};
  const Mt19937 before = s.rng;
  newvel(s, 0.0f, 2.0f, &v[0], &v[1], &v[2], 0, 0, 1.0f);
  EXPECT_EQ(draws_between(before, s.rng), 1);
  EXPECT_EQ(v[0], static_cast<float>(2.0 * 0.6f));
  EXPECT_EQ(v[1], 0.0f);
  EXPECT_EQ(v[2], static_cast<float>(2.0 * 0.8f));

  // mean cosine: 0 for isotropic scattering, 1 + 2/a - 2/ln(1 + a) for the anisotropic law
  const int n = 200000;
  const float ux[3] = {0.48f, 0.6f, 0.64f};
  for (float ang : {0.0f, 1.0f}) {
    double sum = 0;
    for (int i = 0; i < n; i++) {
      float u[3] = {ux[0], ux[1], ux[2]};
      newvel(s, 100.0f, 1.0f, &u[0], &u[1], &u[2], 0, 0, ang);
      ASSERT_NEAR(std::sqrt(dot(u, u)), 1.0, 1e-6);  // no recoil: the speed is kept
      sum += dot(u, ux);
    }
    const double expect = ang == 0 ? 0 : 1 + 2 / 100.0 - 2 / std::log(101.0);
    EXPECT_NEAR(sum / n, expect, 4 / std::sqrt(3.0 * n)) << ang;
  }

  // along the z axis the angle is measured from +z, even for a velocity along -z
  float z[3] = {0.0f, 0.0f, -1.0f};
  Mt19937 copy = s.rng;
  const double c = 1 - 2.0 * frand_of(genrand_int32(copy));
  const float phi = static_cast<float>(6.28318530717959 * frand_of(genrand_int32(copy)));
  newvel(s, 5.0f, 1.0f, &z[0], &z[1], &z[2], 0, 0, 0.0f);
  const double sn = std::sqrt(std::fabs(1 - c * c));
  EXPECT_EQ(z[0], static_cast<float>(sn * std::cos(phi)));
  EXPECT_EQ(z[1], static_cast<float>(sn * std::sin(phi)));
  EXPECT_EQ(z[2], static_cast<float>(c));
}

// The recoil is that of the target, the gas atom or molecule: the same for a hydrogen atom
// and for a molecule of twice its mass whose ion is still the proton would be wrong.
TEST_F(CollisionTest, ElasticRecoilOfAnElectronOnTheGas) {
  for (const char* gas_line : {"1e20 1.67e-27 0.03 0 0.0", "1e20 3.34e-27 0.03 0 0.0"}) {
    SCOPED_TRACE(gas_line);
    Sim& s = gas(gas_deck({{14, gas_line}}));
    const double M = s.mn[0];
    ASSERT_NE(M, s.m[1]);  // the ion species is the proton
    const double mm = 2.0 * s.m[0] / M;
    double lowest = 1;
    for (int i = 0; i < 100000; i++) {
      const float u0[3] = {0.0f, 0.6f, 0.8f};
      float u[3] = {u0[0], u0[1], u0[2]};
      newvel(s, 10.0f, 1.0f, &u[0], &u[1], &u[2], 0, 1, 0.0f);
      const double speed = std::sqrt(dot(u, u));
      const double c = dot(u, u0) / speed;
      ASSERT_NEAR(speed, std::sqrt(1 - (1 - c) * mm), 1e-6);
      lowest = std::min(lowest, speed);
    }
    // backscatter loses the most: the factor sqrt(1 - 4 m/M)
    EXPECT_NEAR(lowest, std::sqrt(1 - 4.0 * s.m[0] / M), 1e-6);
  }
}

TEST_F(CollisionTest, IonizationEnergySharing) {
  // the formula gas: the released electron gets at most half of the excess
  Sim& f = gas(gas_deck({{19, "0 0 1e-20 15.0 30.0 100.0"}}));
  for (int i = 0; i < 2000; i++) {
    float E1 = 55.0f, E2 = 0;
    Escat(f, &E1, &E2, 0);
    ASSERT_GE(E2, 0.0f);
    ASSERT_LE(E2, 20.0f);
    ASSERT_FLOAT_EQ(E1, 40.0f - E2);
  }
  // hydrogen at twice the ionization energy: w in [1, 1.5]
  Sim& h = gas(gas_deck({{19, "1 0 0.0 0.0 0.0 0.0"}}));
  ASSERT_EQ(h.ionengy0[0], 13.6f);
  for (int i = 0; i < 2000; i++) {
    float E1 = 27.2f, E2 = 0;
    Escat(h, &E1, &E2, 0);
    ASSERT_GE(E2, 0.0f);
    ASSERT_LE(E2, 6.8f + 1e-5f);
    ASSERT_NEAR(E1, 13.6f - E2, 1e-5);
  }
  // the sampler ends for every incident energy, above and below the threshold
  for (float t : {0.0f, 0.3f, 0.9f, 1.0f, 1.0001f, 2.0f, 10.0f, 100.0f, 300.0f}) {
    for (int i = 0; i < 200; i++) {
      const float w = feh_ecr(h, t);
      if (t >= 1) {
        ASSERT_GE(w, 1.0f) << t;
        ASSERT_LE(w, (t + 1) / 2 + 1e-6f) << t;
      }
    }
  }
  // a table set shares the excess equally and draws nothing
  h.Hydion[0] = 5;
  h.ionengy0[0] = 24.59f;
  const Mt19937 before = h.rng;
  float F1 = 30, F2 = 0;
  Escat(h, &F1, &F2, 0);
  EXPECT_EQ(F2, (30 - 24.59f) / 2);
  EXPECT_EQ(F1, (30 - 24.59f) - F2);
  EXPECT_EQ(draws_between(before, h.rng), 0);
  h.Hydion[0] = 6;
  float E1 = 30, E2 = 0;
  EXPECT_EQ(fatal_message([&] { Escat(h, &E1, &E2, 0); }), "Data for ionization is missing");
}

// Each channel of a ten-level gas is taken with a probability proportional to its cross
// section: channel c has (c + 1) units, and the energy lost names the channel.
TEST_F(CollisionTest, ExcitationChannelsInProportionToTheirCrossSections) {
  const char* names[11] = {"eO2_v1_PIC.txt",     "eO2_dis_PD_PIC.txt",   "eO2_v2_PIC.txt",
                           "eO2_dis_PP_PIC.txt", "eO2_dis_DD_PIC.txt",   "eO2_csigm_PIC.txt",
                           "eO2_sing_PIC.txt",   "eO2_dis_3p3P_PIC.txt", "eO2_bsigm_PIC.txt",
                           "eO2_rot_PIC.txt",    "eO2_dis_3p5P_PIC.txt"};
  for (int c = 0; c < 11; c++) write(names[c], constant_file((c + 1) * 1e-21));
  Sim& s = gas(gas_deck({{18, "4 0 0 0 0"}}));
  ASSERT_EQ(s.Nexel[0], 10);
  const float E = 50.0f;
  const float total = sigma2(s, 0, E, 0);
  EXPECT_FLOAT_EQ(total, 66e-21f);
  place(s, 0, 50.5, speed(s, E));
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  const float del = 1e19f;  // any collision weight
  const int n = 132000;
  std::vector<int> hits(11, 0);
  for (int i = 0; i < n; i++) {
    s.vx[0][0] = speed(s, E);
    s.vy[0][0] = s.vz[0][0] = 0;
    float after = E;
    const float r = -u(gen) * total * del;  // what an excitation test leaves, in (-total del, 0]
    ASSERT_FALSE(excitation(s, 0, 0, 0, 50, after, speed(s, E), r, del));
    int channel = -1;
    for (int c = 0; c <= 10; c++)
      if (std::fabs(E - after - s.extengy0[c][0]) < 1e-4f) channel = c;
    ASSERT_GE(channel, 0) << E - after;
    hits[channel]++;
  }
  for (int c = 0; c <= 10; c++) {
    const double p = (c + 1) / 66.0;
    EXPECT_NEAR(hits[c], n * p, 4 * std::sqrt(n * p * (1 - p))) << c;
  }
}

TEST_F(CollisionTest, MultiStepIonizationTable) {
  // excitation of gas 0: 1e-20 m^2 from 10 eV on; table rows 0, 0.1, 0.2 eV, then 1.2 .. 5.2 eV
  std::string t = "8 2 0.2\n1e16 1e18\n";
  for (int i = 0; i < 8; i++) {
    char row[64];
    std::snprintf(row, sizeof row, "%g %g\n", (i + 1) * 1e-15, 2 * (i + 1) * 1e-15);
    t += row;
  }
  Sim& s = gas(gas_deck({{18, "0 1e-20 10.0 10.001 5000.0"}, {19, "0 1 0.0 15.0 30.0 100.0"}}));
  EXPECT_EQ(fatal_message([&] { efsigma(s, 3.0f, 2e3f); }),
            "\nCan't find input file for ef. Ionization (tableEfI)");
  s.efs = Sim::EffIonTable{};
  write("efi_rc.txt", t);
  // densities in node counts: 1e16 m^-3 is 1e3 particles on a node here
  EXPECT_EQ(efsigma(s, 3.0f, 1e3f), 0.0f);  // at the first column
  ASSERT_EQ(s.efs.rows, 7);
  ASSERT_EQ(s.efs.cols, 1);
  EXPECT_FLOAT_EQ(s.efs.dens[1], 1e5f);
  EXPECT_EQ(efsigma(s, 0.01f, 5e4f), 0.0f);  // row 0 has no excitation rate
  // far above the table: the last row (5.2 eV); the rate against the Maxwellian rate of a
  // step cross section, sigma sqrt(8T/(pi m)) (1 + E0/T) exp(-E0/T)
  const double T = 5.2;
  const double k = 1e-20 * std::sqrt(8 * T * QE / (M_PI * ME)) * (1 + 10 / T) * std::exp(-10 / T);
  EXPECT_NEAR(s.efs.sv_excit[7], k, 0.02 * k);
  const float n = 5e4f;
  const double interp = ((1e5 - n) * 8e-15 + 16e-15 * (n - 1e3)) / (1e5 - 1e3) - 8e-15;
  EXPECT_NEAR(efsigma(s, 100.0f, n), interp / s.efs.sv_excit[7], 1e-5 * interp / k);
  EXPECT_EQ(fatal_message([&] { efsigma(s, 3.0f, 2e5f); }), "Too high density! Density=200000");

  // with dshort1 the coefficients are scaled by dshort; dshort 0 means no scaling, not zero
  for (const char* g2 : {"0.0 0.0 16 0 60000 2.0 0", "0.0 0.0 16 0 60000 0.0 0"}) {
    Sim& d = gas(gas_deck({{2, g2},
                           {13, "1 1 2 0 0 1"},
                           {18, "0 1e-20 10.0 10.001 5000.0"},
                           {19, "0 1 0.0 15.0 30.0 100.0"}}));
    efsigma(d, 3.0f, 1e3f);
    EXPECT_FLOAT_EQ(d.efs.seff[1][7], d.dshort > 0 ? 32e-15f : 16e-15f) << g2;
  }

  struct Bad {
    const char* text;
    const char* says;
  } files[] = {
      {"2 2 0.2\n1e16 1e18\n1 2 3\n", "must hold its row count"},
      {"2 2 0.2\n1e18 1e16\n1 2 3 4\n", "the column densities must increase"},
      {"0 2 0.2\n1e16 1e18\n", "row count = 0 is outside 1 to 100000"},
      {"2 2 nan\n1e16 1e18\n1 2 3 4\n", "emin is not a finite number"},
      {"2 2 0.2\n1e16 1e18\n1 2 inf 4\n", "rate coefficient 3: rate coefficient is not a finite"},
  };
  for (const Bad& b : files) {
    const std::string path = write("bad_efi.txt", b.text);
    const std::string m = fatal_message([&] { read_efi(path, 1.0f); });
    EXPECT_NE(m.find("The multi-step ionization table " + path), std::string::npos) << m;
    EXPECT_NE(m.find(b.says), std::string::npos) << b.text << m;
  }
}

// (a) A mono-energetic beam on a constant elastic cross section collides N sigma v dt times
// per particle and step.
// The beam collides at n sigma v, whether its electrons are in their species or in its twin
// (electrons reflected at a wall collide as every electron does).
TEST_F(CollisionTest, ElasticCollisionCountOfABeam) {
  for (int twin : {0, 1}) {
    SCOPED_TRACE(twin ? "reflected electrons" : "electrons");
    Sim& s = gas(gas_deck({{17, "0 1e-19 0.0 0.001 5000.0"}}));
    const int e = twin * s.nsp / 2;
    const int np = 50000, steps = 400;
    const float v = speed(s, 10.0f);
    for (int i = 0; i < np; i++) place(s, e, 50.5, v);
    long hits = 0;
    for (int t = 0; t < steps; t++) {
      mcc(s);
      ASSERT_EQ(s.np[e], np);
      for (int i = 0; i < np; i++) {
        if (s.vx[e][i] != v || s.vy[e][i] != 0 || s.vz[e][i] != 0) hits++;
        s.vx[e][i] = v;
        s.vy[e][i] = s.vz[e][i] = 0;
      }
    }
    const double expect = 1e20 * 1e-19 * std::sqrt(2 * 10 * QE / ME) * 1e-11 * np * steps;
    EXPECT_NEAR(hits, expect, 3 * std::sqrt(expect));
  }
}

// (b) Ionizations of a Maxwellian population against the rate coefficient integrated from the
// three-segment law; (d) each ionization adds one electron and one ion at the same place.
TEST_F(CollisionTest, IonizationRateOfAMaxwellian) {
  Sim& s = gas(gas_deck({{14, "2.5e21 1.67e-27 0.03 0 0.0"}, {19, "0 0 1e-20 15.0 30.0 100.0"}}));
  const int np = 20000, steps = 2000;
  const double T = 10;
  const float vt = static_cast<float>(std::sqrt(T * QE / ME) / s.vscale);
  std::mt19937 gen(3);
  std::normal_distribution<float> g(0.0f, vt);
  fvec vx(np), vy(np), vz(np);
  for (int i = 0; i < np; i++) {
    vx[i] = g(gen);
    vy[i] = g(gen);
    vz[i] = g(gen);
    place(s, 0, 20.25 + i % 50, vx[i], vy[i], vz[i]);
  }
  long ions = 0;
  for (int t = 0; t < steps; t++) {
    mcc(s);
    ASSERT_EQ(s.np[0] - np, s.np[1]);
    for (int i = 0; i < s.np[1]; i++) {  // the new electron and ion where the old one was
      ASSERT_EQ(s.x[1][i], s.x[0][np + i]);
      ASSERT_EQ(s.x[1][i] - 20.25, std::floor(s.x[1][i] - 20.25));
    }
    ions += s.np[1];
    for (int i = 0; i < np; i++) {  // back to the same population
      s.x[0][i] = 20.25 + i % 50;
      s.vx[0][i] = vx[i];
      s.vy[0][i] = vy[i];
      s.vz[0][i] = vz[i];
    }
    s.np[0] = np;
    s.np[1] = 0;
  }
  const double k = maxwell_rate([](double E) { return segment_law(E, 15, 30, 100, 1e-20); }, T);
  const double expect = 2.5e21 * k * 1e-11 * np * steps;
  EXPECT_NEAR(ions, expect, 0.05 * expect) << "rate coefficient " << k;
}

// (d) The ionizing electron loses exactly the ionization energy and what the new electron
// carries away, for the formula gas and for hydrogen.
TEST_F(CollisionTest, IonizationEnergyBookkeeping) {
  for (const char* g19 : {"0 0 1e-20 15.0 30.0 100.0", "1 0 0.0 0.0 0.0 0.0"}) {
    Sim& s = gas(gas_deck({{19, g19}}));
    const float I = s.ionengy0[0];
    for (int i = 0; i < 200; i++) {
      clear(s);
      const float E = 20.0f + 5.0f * static_cast<float>(i);
      place(s, 0, 33.7, 0.6f * speed(s, E), 0.0f, 0.8f * speed(s, E));
      const float before = s.Escale[0] * Ep(s, 0, 0);
      ionization(s, 0, 0, 0, 33, before, std::sqrt(Ep(s, 0, 0)));
      ASSERT_EQ(s.np[0], 2);
      ASSERT_EQ(s.np[1], 1);
      EXPECT_EQ(s.x[0][1], 33.7);
      EXPECT_EQ(s.x[1][0], 33.7);
      const double after = s.Escale[0] * (Ep(s, 0, 0) + Ep(s, 0, 1)) + I;
      ASSERT_NEAR(after, before, 2e-5 * before) << g19;
    }
    // at and below the threshold (the multi-step ionization of an excited atom) the incident
    // electron spends all it has and the pair leaves at rest: no energy is made
    for (float E : {5.0f, 12.0f, I - 0.01f, I}) {
      clear(s);
      place(s, 0, 33.7, 0.6f * speed(s, E), 0.0f, 0.8f * speed(s, E));
      const float before = s.Escale[0] * Ep(s, 0, 0);
      ionization(s, 0, 0, 0, 33, before, std::sqrt(Ep(s, 0, 0)));
      ASSERT_EQ(s.np[0], 2);
      const double after = s.Escale[0] * (Ep(s, 0, 0) + Ep(s, 0, 1));  // [eV]
      EXPECT_LE(after, std::max(before - I, 0.0f) + 1e-5 * I) << g19 << " at " << E << " eV";
      if (before < I) {
        EXPECT_EQ(after, 0.0) << g19 << " at " << E << " eV";
      }
    }
  }
}

// Ions of species sp at 3 eV spread over the cells 10 to 90 of the 100-cell gas deck.
static void hot_ions(Sim& s, int sp, int np) {
  std::mt19937 gen(5);
  const float vt = static_cast<float>(std::sqrt(3.0 * QE / s.m[sp]) / s.vscale);
  std::normal_distribution<float> g(0.0f, vt);
  for (int i = 0; i < np; i++) place(s, sp, 10.5 + i % 80, g(gen), g(gen), g(gen));
}

// The temperature of species sp [eV]: two thirds of its mean energy.
static double temperature(Sim& s, int sp) {
  double E = 0;
  for (int i = 0; i < s.np[sp]; i++) E += s.Escale[sp] * Ep(s, sp, i);
  return 2.0 / 3.0 * E / s.np[sp];
}

// The temperature [eV] of 20000 ions at 3 eV after `steps` collision steps of 1 ns on the gas
// whose first ion line is `line`; none of them may leave their species.
double CollisionTest::cooled_ions(const std::string& line, int steps) {
  Sim& s = gas(gas_deck({{1, "2 100 1e6 1e-9 0.1 1e-4 1.0 0.0 0.0"}, {26, line}}));
  const int np = 20000;
  hot_ions(s, 1, np);
  for (int t = 0; t < steps; t++) mcc(s);
  EXPECT_EQ(s.np[1], np);
  return temperature(s, 1);
}

// (c) Resonant charge exchange in the ion's own gas keeps the ion count and brings the ions to
// the gas temperature; a cross section b/sqrt(E) makes the rate the same for every ion.
TEST_F(CollisionTest, ResonantChargeExchangeCoolsIonsToTheGas) {
  EXPECT_NEAR(cooled_ions("0 0 2.5e-17 0 0", 400), 0.03, 0.03 * 0.03);
}

// Elastic ion-neutral scattering turns the relative velocity in the centre-of-mass frame: its
// length and the pair's momentum and energy are kept, for a gas heavier than the ion too; and
// a hot ion population cools to the gas temperature by it alone.
TEST_F(CollisionTest, IonElasticScatteringKeepsThePairAndCoolsToTheGas) {
  for (const char* gas_line : {"1e20 1.67e-27 0.03 0 0.0", "1e20 6.68e-27 0.03 0 0.0"}) {
    SCOPED_TRACE(gas_line);
    Sim& s = gas(gas_deck({{14, gas_line}, {26, "0 0 0 0 2.5e-17"}}));
    const double mi = s.m[1], mn = s.mn[0];
    std::mt19937 gen(11);
    std::normal_distribution<float> g(0.0f, 0.01f);
    for (int i = 0; i < 1000; i++) {
      clear(s);
      place(s, 1, 20.5, g(gen), g(gen), g(gen));
      const float v0[3] = {s.vx[1][0], s.vy[1][0], s.vz[1][0]};
      const float vn[3] = {g(gen), g(gen), g(gen)};
      float rel[3] = {v0[0] - vn[0], v0[1] - vn[1], v0[2] - vn[2]};
      const double speed = std::sqrt(dot(rel, rel));
      const float E = s.Escale[1] * s.nimiu[0][0] * static_cast<float>(speed * speed);
      elastic_ion(s, 0, 0, 1, 0, E, static_cast<float>(speed), rel, vn);
      const float v1[3] = {s.vx[1][0], s.vy[1][0], s.vz[1][0]};
      // the neutral leaves with the momentum the ion gave up
      double before = 0, after = 0, out = 0;
      for (int d = 0; d < 3; d++) {
        const double vn1 = vn[d] - mi / mn * (v1[d] - v0[d]);
        before += mi * v0[d] * v0[d] + mn * vn[d] * vn[d];
        after += mi * v1[d] * v1[d] + mn * vn1 * vn1;
        out += (v1[d] - vn1) * (v1[d] - vn1);
      }
      ASSERT_NEAR(std::sqrt(out), speed, 1e-5 * speed);
      ASSERT_NEAR(after, before, 1e-5 * before);
    }
  }
  EXPECT_NEAR(cooled_ions("0 0 0 0 2.5e-17", 1000), 0.03, 0.1 * 0.03);
}

// Reflected ions (in the twin of the ion species) exchange their charge as every ion does: the
// new ion, born from a neutral, belongs to the ion species itself and has the gas temperature.
TEST_F(CollisionTest, ReflectedIonsExchangeTheirChargeIntoTheIonSpecies) {
  Sim& s = gas(gas_deck({{1, "2 100 1e6 1e-9 0.1 1e-4 1.0 0.0 0.0"}, {26, "0 0 2.5e-17 0 0"}}));
  const int twin = 1 + s.nsp / 2, np = 20000;
  hot_ions(s, twin, np);
  for (int t = 0; t < 400; t++) mcc(s);
  EXPECT_EQ(s.np[1] + s.np[twin], np);
  EXPECT_GT(s.np[1], 0.9 * np);  // about 2.5e-17 * 1e20 * v * 4e-7 s = 13 exchanges each
  EXPECT_NEAR(temperature(s, 1), 0.03, 0.03 * 0.03);
}

// Charge exchange with another gas moves the ion to that gas's ion species, at its place.
TEST_F(CollisionTest, ChargeExchangeWithAnotherGasMovesTheIon) {
  std::map<int, std::string> g = {{1, "3 100 1e6 1e-9 0.1 1e-4 1.0 0.0 0.0"},
                                  {13, "2 1 2 3 0 0"},
                                  {15, "1e20 3.34e-27 0.5 0 0.0"},
                                  {20, "0 0.0 0.0 1.0 100.0"},
                                  {21, "0 0.0 10.0 20.0 100.0"},
                                  {22, "0 0.0 15.0 30.0 100.0"},
                                  {29, "0 0 2.5e-17 0 0"}};
  Sim& s =
      gas(make_deck(one_gas(g), empty_species(false) + empty_species(true) + empty_species(true)));
  const int np = 5000;
  for (int i = 0; i < np; i++) place(s, 1, 0.01 * i + 0.005, 0.001f);
  for (int t = 0; t < 50; t++) mcc(s);
  ASSERT_EQ(s.np[1] + s.np[2], np);
  EXPECT_GT(s.np[2], np / 2);
  std::vector<double> where;
  for (int sp : {1, 2})
    for (int i = 0; i < s.np[sp]; i++) where.push_back(s.x[sp][i]);
  std::sort(where.begin(), where.end());
  for (int i = 0; i < np; i++) ASSERT_EQ(where[i], 0.01 * i + 0.005);
  // the moved ions carry the second gas's thermal speed: 0.5 eV at twice the mass
  double E = 0;
  for (int i = 0; i < s.np[2]; i++) E += 0.5 * 3.34e-27 * Ep(s, 2, i) * s.vscale * s.vscale / QE;
  EXPECT_NEAR(2.0 / 3.0 * E / s.np[2], 0.5, 0.05);

  // two gases whose ions are one species: the ion stays, with the other gas's velocity
  g[13] = "2 1 2 2 0 0";
  Sim& one =
      gas(make_deck(one_gas(g), empty_species(false) + empty_species(true) + empty_species(true)));
  for (int i = 0; i < np; i++) place(one, 1, 0.01 * i + 0.005, 0.001f);
  for (int t = 0; t < 50; t++) mcc(one);
  EXPECT_EQ(one.np[1], np);
  int moved = 0;
  for (int i = 0; i < np; i++) moved += one.vx[1][i] != 0.001f;
  EXPECT_GT(moved, np / 2);
}

// What the other threads do beside the collisions gives what a run on one thread gives, to the
// bit: the electrons' elastic collisions finished there (the electrons picked again for the
// second gas wait for theirs), and the node counts formed while the collisions run. The
// electrons ionize (appending electrons and ions), the ions exchange their charge with the
// other gas (leaving their species); the species are of several chunks, of a partial one, of
// none, and some particles lie outside the right wall. Every other step counts beside the
// collisions, as a fast run does, and the others only finish the elastic collisions beside
// them, as a step with Coulomb collisions or full diagnostics does. A species that overflows
// stops the run with the plain run's message.
TEST_F(CollisionTest, WorkBesideTheCollisionsIsThatOfOneThread) {
  const std::map<int, std::string> g = {{1, "3 100 1e6 1e-9 0.1 1e-4 1.0 0.0 0.0"},
                                        {2, "0.0 0.0 16 0 100000 0.0 0"},
                                        {13, "2 1 2 3 0 0"},
                                        {15, "1e20 3.34e-27 0.5 0 0.0"},
                                        {17, "0 1e-19 0.0 1.0 100.0"},
                                        {18, "0 1e-20 10.0 20.0 100.0"},
                                        {19, "0 0 1e-20 15.0 30.0 100.0"},
                                        {20, "0 1e-19 0.0 1.0 100.0"},
                                        {21, "0 0.0 10.0 20.0 100.0"},
                                        {22, "0 0.0 15.0 30.0 100.0"},
                                        {29, "0 2e-19 0 6e-20 0"}};
  const std::string deck =
      make_deck(one_gas(g), empty_species(false) + empty_species(true) + empty_species(true));
  // electrons, ions of gas 1 and 2, and their twins (the second ion twin empty)
  const int counts[6] = {3 * CHUNK + 77, 2 * CHUNK + 5, CHUNK - 3, CHUNK + 1, 2 * CHUNK, 0};
  auto load = [&](Sim& s) {
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> where(0.0, 100.0);
    std::normal_distribution<float> v(0.0f, 1.0f);
    for (int sp = 0; sp < 6; sp++) {
      const float u = sp % 3 == 0 ? speed(s, 30.0f) : 0.05f;
      for (int i = 0; i < counts[sp]; i++)
        place(s, sp, i % 1000 == 7 ? 100.5 : where(gen), u * v(gen), u * v(gen), u * v(gen));
    }
  };
  auto same = [](const Sim& a, const Sim& b, const char* what) {
    for (int sp = 0; sp < a.nsp; sp++) {
      ASSERT_EQ(a.np[sp], b.np[sp]) << what << " species " << sp;
      for (int i = 0; i < a.np[sp]; i++) {
        ASSERT_EQ(a.x[sp][i], b.x[sp][i]) << what;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(a.vx[sp][i]),
                  std::bit_cast<std::uint32_t>(b.vx[sp][i]))
            << what << " species " << sp << " particle " << i;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(a.vy[sp][i]),
                  std::bit_cast<std::uint32_t>(b.vy[sp][i]))
            << what;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(a.vz[sp][i]),
                  std::bit_cast<std::uint32_t>(b.vz[sp][i]))
            << what;
      }
      for (int j = 0; j <= a.nc; j++)
        ASSERT_EQ(std::bit_cast<std::uint32_t>(a.srho[sp][j]),
                  std::bit_cast<std::uint32_t>(b.srho[sp][j]))
            << what << " species " << sp << " node " << j;
    }
  };
  const int threads_before = omp_get_max_threads();
  for (int threads : {2, 3}) {
    omp_set_num_threads(threads);
    Sim& plain = gas(deck);
    std::unique_ptr<Sim> keep = std::move(sim);
    Sim& beside = gas(deck);
    load(plain);
    load(beside);
    for (int step = 0; step < 6; step++) {
      const int second_ions = plain.np[2];
      mcc(plain);
      accum(plain);
      if (step % 2 == 1) {
        collide_beside(beside, nullptr);
        accum(beside);
        same(plain, beside, "after a step without counts beside");
        continue;
      }
      CountsAhead ahead(beside.nsp, beside.nc + 1);
      collide_beside(beside, &ahead);
      accum(beside, &ahead);
      same(plain, beside, "after a step");
      // all but the picked blocks and the partial chunks: the electrons' first two chunks,
      // the ion twin's first, the full chunks of the second gas's ions (never picked)
      EXPECT_EQ(ahead.formed[0], 2);
      EXPECT_EQ(ahead.formed[4], 1);
      EXPECT_EQ(ahead.formed[2], second_ions / CHUNK);
    }
    // each ionization adds an electron and an ion of gas 1; the ions' exchanges with gas 2
    // move some of them to the ions of gas 2
    EXPECT_GT(plain.np[0], counts[0]);
    EXPECT_LT(plain.np[1] - counts[1], plain.np[0] - counts[0]);
    EXPECT_GT(plain.np[2], counts[2]);
    // a full species stops the run with the same message, also beside the counts
    plain.MAXLEN = beside.MAXLEN = plain.np[0];
    const std::string message = fatal_message([&] { mcc(plain); });
    EXPECT_NE(message.find("too many particles"), std::string::npos) << message;
    CountsAhead ahead(beside.nsp, beside.nc + 1);
    EXPECT_EQ(fatal_message([&] { collide_beside(beside, &ahead); }), message);
  }
  omp_set_num_threads(threads_before);
}

// The collisions wait for the elastic collisions they handed out before they pick a species
// again: helpers that finish them only when asked (or at the end of the step) give what the
// collisions on one thread give, also where the second gas picks the electrons of the first.
TEST_F(CollisionTest, ElasticCollisionsHandedOutAreFinishedBeforeTheNextPick) {
  struct Late final : Beside {
    Sim* s = nullptr;
    std::vector<ElasticJob> jobs;
    int asked = 0;
    void settled(int, int) override {}
    void elastic(const ElasticJob& job) override { jobs.push_back(job); }
    void tests_done() override {}
    void finished(int sp) override {
      if (std::none_of(jobs.begin(), jobs.end(), [sp](const ElasticJob& j) { return j.e == sp; }))
        return;
      asked++;
      run();
    }
    void run() {
      for (const ElasticJob& j : jobs) finish_elastic(*s, j);
      jobs.clear();
    }
  };
  const std::map<int, std::string> g = {{1, "2 100 1e6 1e-9 0.1 1e-4 1.0 0.0 0.0"},
                                        {2, "0.0 0.0 16 0 60000 0.0 0"},
                                        {13, "2 1 2 2 0 0"},
                                        {15, "1e20 3.34e-27 0.5 0 0.0"},
                                        {17, "0 1e-19 0.0 1.0 100.0"},
                                        {20, "0 1e-19 0.0 1.0 100.0"}};
  const std::string deck = make_deck(one_gas(g), empty_species(false) + empty_species(true));
  Sim& plain = gas(deck);
  std::unique_ptr<Sim> keep = std::move(sim);
  Sim& later = gas(deck);
  for (Sim* s : {&plain, &later}) {
    std::mt19937 gen(5);
    std::normal_distribution<float> v(0.0f, speed(*s, 10.0f));
    for (int i = 0; i < 20000; i++) place(*s, 0, 0.5 + i % 99, v(gen), v(gen), v(gen));
  }
  Late late;
  late.s = &later;
  for (int step = 0; step < 3; step++) {
    mcc(plain);
    mcc(later, &late);
    late.run();
    for (int i = 0; i < plain.np[0]; i++) {
      ASSERT_EQ(std::bit_cast<std::uint32_t>(plain.vx[0][i]),
                std::bit_cast<std::uint32_t>(later.vx[0][i]))
          << "step " << step << " electron " << i;
      ASSERT_EQ(plain.vz[0][i], later.vz[0][i]);
    }
  }
  EXPECT_EQ(late.asked, 3);  // once a step: before the second gas picks the electrons
}

TEST_F(CollisionTest, PickingEdgeCases) {
  // a gas without density (or given a negative one) is never picked: no draw at all
  for (const char* g14 : {"0 1.67e-27 0.03 0 0.0", "-1e20 1.67e-27 0.03 0 0.0"}) {
    Sim& z = gas(gas_deck({{14, g14}, {17, "0 1e-19 0.0 1.0 100.0"}}));
    for (int i = 0; i < 100; i++) place(z, 0, 50.5, 0.01f);
    const Mt19937 before = z.rng;
    for (int t = 0; t < 20; t++) mcc(z);
    EXPECT_LE(z.mccs.Nmax[0], 0.0f);
    EXPECT_EQ(z.mccs.col_prob_e[0], 0.0f);
    EXPECT_EQ(draws_between(before, z.rng), 0) << g14;
  }

  // np P = 0.3 with the carry-over at 0.5: the first test (two draws) on the second call
  Sim& c = gas(gas_deck({{17, "0 1e-19 0.0 1.0 100.0"}}));
  mcc(c);  // the first call with nothing to pick
  c.mccs.col_prob_e[0] = 0.1f;
  for (int i = 0; i < 3; i++) place(c, 0, 50.5, 0.0f);  // at rest: always a null collision
  Mt19937 r0 = c.rng;
  mcc(c);
  EXPECT_EQ(draws_between(r0, c.rng), 0);
  r0 = c.rng;
  mcc(c);
  EXPECT_EQ(draws_between(r0, c.rng), 2);
  r0 = c.rng;
  for (int t = 0; t < 98; t++) mcc(c);
  EXPECT_NEAR(draws_between(r0, c.rng), 2 * 29.4, 2.0);

  // fewer particles inside the system than are wanted: the ones there are, then an end
  c.mccs.col_prob_e[0] = 1.0f;
  clear(c);
  for (int i = 0; i < 3000; i++) place(c, 0, i % 1000 == 0 ? 20.5 : 100.5, 0.0f);
  mcc(c);
  for (int i = 2997; i < 3000; i++) EXPECT_EQ(c.x[0][i], 20.5);
  clear(c);
  for (int i = 0; i < 3000; i++) place(c, 0, 100.5, 0.0f);
  mcc(c);  // nothing inside at all
  EXPECT_EQ(c.np[0], 3000);
}

TEST_F(CollisionTest, SourceRegionOfKind3HoldsNoGas) {
  Sim& s = gas(gas_deck({{10, "3 1e20 0.01 0.05 0.0 0 0.0 0.0"}}));
  mcc(s);
  for (int n = 0; n <= 100; n++) {
    const bool inside = n >= static_cast<int>(s.nc2) && n <= static_cast<int>(s.nc3 + 1.0);
    EXPECT_EQ(s.Nneut[0][n], inside ? 0.0f : 1e20f) << n;
  }
  EXPECT_EQ(static_cast<int>(s.nc2), 40);
}

TEST_F(CollisionTest, IonizationIntoAFullSpeciesStops) {
  Sim& s = gas(gas_deck({{2, "0.0 0.0 16 0 4 0.0 0"}}));
  for (int i = 0; i < 4; i++) place(s, 0, 10.5, speed(s, 50.0f));
  EXPECT_EQ(fatal_message([&] { ionization(s, 0, 0, 0, 10, 50.0f, speed(s, 50.0f)); }),
            "ADJUST: too many particles, species 0: 5 max=4\n");
  EXPECT_EQ(s.np[0], 4);
  EXPECT_EQ(s.np[1], 0);
  clear(s);
  place(s, 0, 10.5, speed(s, 50.0f));
  for (int i = 0; i < 4; i++) place(s, 1, 10.5, 0.0f);
  EXPECT_EQ(fatal_message([&] { ionization(s, 0, 0, 0, 10, 50.0f, speed(s, 50.0f)); }),
            "ADJUST: too many particles, species 1: 5 max=4\n");
  EXPECT_EQ(s.np[0], 1);
}

// The multi-step branch through the collision step: of the excitations of a 20 eV beam, the
// share the multi-step table gives for the cell's temperature and density ionizes instead;
// each such ionization makes one pair where the electron was and keeps the energy less the
// ionization energy, and the rest lose the excitation energy.
TEST_F(CollisionTest, MultiStepIonizationThroughTheCollisionStep) {
  std::string t = "8 2 0.2\n1e16 1e18\n";
  for (int i = 0; i < 8; i++) t += "0 4e-14\n";
  write("efi_rc.txt", t);
  Sim& s = gas(gas_deck({{18, "0 1e-19 10.0 10.001 5000.0"}, {19, "0 1 0.0 15.0 30.0 100.0"}}));
  const int cell = 50, np = 50000, steps = 400;
  s.Tx[0][cell] = 100;     // beyond the table: its last row
  s.srho[0][cell] = 5e4f;  // 5e17 m^-3 in node counts
  const double p = efsigma(s, s.Tx[0][cell], s.srho[0][cell]);
  ASSERT_GT(p, 0.2);
  ASSERT_LT(p, 0.6);
  const float E = 20.0f, v = speed(s, E), I = s.ionengy0[0];
  long ions = 0, excitations = 0;
  for (int step = 0; step < steps; step++) {
    clear(s);
    for (int i = 0; i < np; i++) place(s, 0, cell + 0.5, v);
    mcc(s);
    ASSERT_EQ(s.np[0], np + s.np[1]);
    for (int k = 0; k < s.np[1]; k++) ASSERT_EQ(s.x[1][k], cell + 0.5);
    ions += s.np[1];
    double pairs = 0;  // energy of the electrons that ionized and of the new ones [eV]
    long changed = 0;
    for (int i = 0; i < s.np[0]; i++) {
      const double e = s.Escale[0] * Ep(s, 0, i);
      if (i >= np) {
        pairs += e;
      } else if (s.vx[0][i] != v || s.vy[0][i] != 0 || s.vz[0][i] != 0) {
        changed++;
        if (std::fabs(e - (E - 10)) < 1e-3) continue;  // excited: lost its 10 eV
        pairs += e;
      }
    }
    excitations += changed - s.np[1];
    ASSERT_NEAR(pairs, s.np[1] * (E - I), 1e-4 * (s.np[1] + 1) * E);
  }
  // every collision is an excitation by the cross section, a share p of them ionizes
  const double expect = 1e20 * 1e-19 * std::sqrt(2 * E * QE / ME) * 1e-11 * np * steps;
  EXPECT_NEAR(ions + excitations, expect, 3 * std::sqrt(expect));
  const double n = static_cast<double>(ions + excitations);
  EXPECT_NEAR(ions / n, p, 3 * std::sqrt(p * (1 - p) / n));
}

// The null-collision maximum is sampled every 0.1 eV, but the tables are looked up in cells
// of 0.0001 to 1 eV, constant within a cell. The scan visits the top of every cell of every
// table of the shipped sets (where the cross section times speed is largest within the cell):
// the frequency passes the maximum by at most the speed's rise over the 0.1 eV between the
// sample in the cell and its top, sqrt(E/(E - 0.1)), and not at all below 0.1 eV.
TEST_F(CollisionTest, EveryTableCellStaysWithinTheNullCollisionMaximum) {
  const double step = 0.1;
  auto check = [&](const std::vector<double>& edges, auto nu, double M, const std::string& set) {
    double worst = 0;
    for (double edge : edges) {
      const float E = static_cast<float>(edge * (1 - 1e-6));  // just inside the cell below
      const double allowed = E < step ? M : M * std::sqrt(E / (E - step));
      worst = std::max(worst, nu(E) / M);
      ASSERT_LE(nu(E), allowed) << set << " at " << E << " eV";
    }
    EXPECT_GT(worst, 0.99) << set;  // the scan reaches the maximum
  };
  auto cells = [](std::vector<double>& edges, double width, double from, double to,
                  double offset = 0) {
    for (long k = 1; from + k * width <= to; k++) edges.push_back(from + k * width + offset);
  };
  // electrons: fine cells of 0.01 (elastic, below 10 eV), 0.02 (excitation) and 0.1 eV
  // (ionization, both below 20 eV), rounded 1 eV cells above, the last one open to 4000 eV
  std::vector<double> e_edges;
  cells(e_edges, 0.01, 0, 10);
  cells(e_edges, 0.02, 0, 20);
  cells(e_edges, 0.1, 0, 20);
  cells(e_edges, 1, 9, 3998, 0.5);
  e_edges.push_back(4000);
  const std::map<int, std::string> formula = {{17, "0 1e-19 0.0 1.0 100.0"},
                                              {18, "0 1e-20 10.0 20.0 100.0"},
                                              {19, "0 0 1e-20 15.0 30.0 100.0"}};
  for (const std::string sel : {"0", "1", "4"}) {  // the formula, hydrogen, oxygen
    Sim& s = gas(gas_deck(sel == "0" ? formula
                                     : std::map<int, std::string>{{17, sel + " 0 0 0 0"},
                                                                  {18, sel + " 0 0 0 0"},
                                                                  {19, sel + " 0 0 0 0 0"}}));
    s.dargv3 = TESMO_SOURCE_DIR "/atdata/";
    mcc(s);  // the first call fixes the maximum
    const double m = s.m[0];
    auto nu = [&s, m](float E) {
      return (sigma1(s, 0, E) + sigma2(s, 0, E, 0) + sigma3(s, 0, E)) *
             std::sqrt(E * 3.2044e-19 / m);
    };
    check(e_edges, nu, s.mccs.max_sigmav_e[0], "electron selector " + sel);
  }
  // ions: cells of 0.0001 eV below 0.1 eV, 0.1 eV below 20 eV and 1 eV below 4000 eV
  std::vector<double> i_edges;
  cells(i_edges, 0.0001, 0, 0.1);
  cells(i_edges, 0.1, 0.1, 20);
  cells(i_edges, 1, 20, 4000);
  for (int hh = 0; hh <= 7; hh++) {  // the fit a + b/sqrt(E), the seven tables
    const std::string line = hh ? std::to_string(hh) + " 0 0 0 0" : "0 1e-19 2e-20 5e-20 1e-20";
    Sim& s = gas(gas_deck({{26, line}}));
    s.dargv3 = TESMO_SOURCE_DIR "/atdata/";
    mcc(s);
    const double m = s.m[1], mu = s.nimiu[0][0];
    auto nu = [&s, m, mu](float E) {
      return (sigma4(s, 0, 0, E) + sigma5(s, 0, 0, E)) * std::sqrt(E * 3.2044e-19 / m / mu);
    };
    check(i_edges, nu, s.mccs.max_sigmav_i[0][0], "ion selector " + std::to_string(hh));
  }
}

// ---- table sets: cross sections of any gas from tables (B.gas) ----

// Both table forms read the same rows; every malformed file is refused with what is wrong.
TEST_F(CollisionTest, TableFilesOfBothFormsAndTheirRefusals) {
  struct Case {
    const char* name;
    const char* text;     // nullptr: no file at all
    const char* refusal;  // empty: read, two rows (0, 1e-20) and (10, 2e-20)
  };
  const Case cases[] = {
      {"two columns", "0 1e-20\n10 2e-20\n", ""},
      {"counted", "1\n0 1e-20\n10 2e-20\n", ""},
      {"comments, blanks, CR LF", "# energy sigma\r\n\r\n0 1e-20  # first\r\n10 2e-20\r\n", ""},
      {"missing", nullptr, "cannot be opened: No such file"},
      {"empty", "", "holds no rows"},
      {"only comments", "# nothing\n\n", "holds no rows"},
      {"unsorted", "10 2e-20\n0 1e-20\n", "line 2: the energies must increase"},
      {"equal energies", "0 1e-20\n0 2e-20\n", "line 2: the energies must increase"},
      {"counted, cut short", "3\n0 1e-20\n10 2e-20\n", "ends after 2 of the 4 rows"},
      {"counted, too long", "0\n0 1e-20\n10 2e-20\n", "more rows than the 1 it announces"},
      {"counted, real count", "1.5\n0 1e-20\n10 2e-20\n", "must be a whole number"},
      {"row cut short", "0 1e-20\n10\n", "line 2: a row must hold two numbers"},
      {"text", "0 1e-20\n10 abc\n", "line 2: a row must hold two numbers"},
      {"three numbers", "0 1e-20 5\n", "line 1: a row must hold two numbers"},
      {"negative cross section", "0 1e-20\n10 -2e-20\n", "line 2: the cross section is negative"},
      {"negative energy", "-1 1e-20\n10 2e-20\n", "line 1: the energy is negative"},
      {"not finite", "0 nan\n", "cross section is not a finite number"},
      {"beyond single precision", "1e39 1e-20\n", "energy is not a finite number"},
  };
  for (const Case& c : cases) {
    const std::string path = dir + "/table.txt";
    std::remove(path.c_str());
    if (c.text) write("table.txt", c.text);
    if (*c.refusal == 0) {
      const CrossData d = read_table(path);
      EXPECT_EQ(d.E, (std::vector<float>{0, 10})) << c.name;
      EXPECT_EQ(d.S, (std::vector<float>{1e-20f, 2e-20f})) << c.name;
      EXPECT_FLOAT_EQ(table_value(d, 2.5f), 1.25e-20f) << c.name;
    } else {
      const std::string m = fatal_message([&] { read_table(path); });
      EXPECT_NE(m.find(c.refusal), std::string::npos) << c.name << ": " << m;
      EXPECT_NE(m.find("START: the cross-section table " + path), std::string::npos) << m;
    }
  }
}

namespace {

// An LXCat file of two targets; Ar has an effective cross section, a two-way excitation with
// its weight ratio, a second excitation and an ionization.
const char* const LXCAT = R"(LXCat, www.lxcat.net
xxxxxxxxxx
EFFECTIVE
Ar
 1.360000e-5
SPECIES: e / Ar
COLUMNS: Energy (eV) | Cross section (m2)
-----------------------------
 0.000000e+0	1.000000e-19
 1.000000e+2	1.000000e-19
-----------------------------

EXCITATION
Ar <-> Ar*(11.5eV)
 1.150000e+1  2.0
-----------------------------
 1.150000e+1	0.000000e+0
 2.150000e+1	2.000000e-20
-----------------------------
EXCITATION
He -> He*(19.8eV)
 1.980000e+1
-----------------------------
 1.980000e+1	0.000000e+0
 1.000000e+3	2.500000e-22
-----------------------------
EXCITATION
Ar -> Ar*(13eV)
 1.300000e+1
COMMENT: a second channel
-----------------------------
 1.300000e+1	0.000000e+0
 2.300000e+1	1.000000e-20
-----------------------------
IONIZATION
Ar -> Ar^+
 1.580000e+1
-----------------------------
 1.580000e+1	0.000000e+0
 2.580000e+1	1.000000e-20
-----------------------------
)";

}  // namespace

// The blocks of one target are taken with their thresholds and mass ratio; the effective cross
// section less every inelastic one is the elastic one.
TEST_F(CollisionTest, LxcatBlocksOfOneTarget) {
  const std::string path = write("set.lxcat", LXCAT);
  const std::vector<LxBlock> ar = read_lxcat(path, "Ar");
  ASSERT_EQ(ar.size(), 4u);
  EXPECT_EQ(ar[0].kind, "EFFECTIVE");
  EXPECT_FLOAT_EQ(ar[0].param, 1.36e-5f);
  EXPECT_EQ(ar[1].kind, "EXCITATION");
  EXPECT_FLOAT_EQ(ar[1].param, 11.5f);
  EXPECT_FLOAT_EQ(ar[2].param, 13.0f);
  EXPECT_EQ(ar[3].kind, "IONIZATION");
  EXPECT_EQ(ar[3].line, 35);
  EXPECT_EQ(read_lxcat(path, "He").size(), 1u);
  TableSet set;
  lxcat_set(set, ar, "Ar");
  EXPECT_FLOAT_EQ(set.massRatio, 1.36e-5f);
  EXPECT_EQ(set.loss, (std::vector<float>{11.5f, 13.0f}));
  EXPECT_FLOAT_EQ(set.ionEnergy, 15.8f);
  // at 20 eV: 1e-19 - 1.7e-20 - 0.7e-20 - 0.42e-20; above 25.8 eV all three are held
  EXPECT_NEAR(table_value(set.elastic, 20.0f), 1e-19 - 1.7e-20 - 0.7e-20 - 0.42e-20, 1e-26);
  EXPECT_NEAR(table_value(set.elastic, 50.0f), 1e-19 - 2e-20 - 1e-20 - 1e-20, 1e-26);
  EXPECT_FLOAT_EQ(table_value(set.elastic, 5.0f), 1e-19f);

  // the Phelps database export shipped with the generator: helium's blocks
  const std::vector<LxBlock> he =
      read_lxcat(TESMO_SOURCE_DIR "/tools/atdata/raw/LXCat_Phelps_PICLas_263bb87.txt", "He");
  TableSet hs;
  lxcat_set(hs, he, "He");
  EXPECT_FLOAT_EQ(hs.massRatio, 1.36e-4f);
  EXPECT_EQ(hs.loss, (std::vector<float>{19.8f}));
  EXPECT_FLOAT_EQ(hs.ionEnergy, 24.6f);

  struct Bad {
    const char* name;
    std::string text, target, refusal;
  };
  const std::string base = LXCAT;
  const Bad bad[] = {
      {"no such target", base, "Ne", "holds no block of the target Ne"},
      {"table not closed", base.substr(0, base.rfind("\n-") + 1), "Ar",
       "line 35: the table of the IONIZATION block is cut short"},
      {"no threshold", "EXCITATION\nAr -> Ar*\nCOMMENT: none\n-----\n1 0\n-----\n", "Ar",
       "must give its threshold on its third line"},
      {"no table", "IONIZATION\nAr\n15.8\n", "Ar", "block ends before its table"},
      {"bad row", "IONIZATION\nAr\n15.8\n-----\n16 x\n-----\n", "Ar", "line 5: a row of a table"},
      {"unsorted", "IONIZATION\nAr\n15.8\n-----\n16 0\n15 1e-20\n-----\n", "Ar",
       "energies must increase"},
      {"attachment", "ATTACHMENT\nO2\n-----\n1 1e-22\n-----\n", "O2",
       "attachment is not a process"},
      {"two ionizations", base + "IONIZATION\nAr\n30\n-----\n30 0\n-----\n", "Ar",
       "holds two IONIZATION blocks (lines 35 and 42)"},
  };
  for (const Bad& b : bad) {
    const std::string f = write("bad.lxcat", b.text);
    const std::string m = fatal_message([&] {
      TableSet t;
      lxcat_set(t, read_lxcat(f, b.target), "START: the LXCat file " + f + ", target " + b.target);
    });
    EXPECT_NE(m.find(b.refusal), std::string::npos) << b.name << ": " << m;
  }
}

namespace {

// The first gas as helium (its mass and 300 K), every process from its table set.
std::map<int, std::string> helium(std::map<int, std::string> g = {}) {
  std::map<int, std::string> d = {{14, "1e20 6.6465e-27 0.025852 0 0.0"},
                                  {17, "5 0 0 0 0"},
                                  {18, "5 0 0 0 0"},
                                  {19, "5 0 0 0 0 0"},
                                  {26, "8 0 0 0 0"}};
  for (const auto& [k, v] : g) d[k] = v;
  return d;
}

// Rate coefficient <sigma v> [m^3/s] of electrons at temperature T [eV] on a table read
// independently (linear between rows, held outside), by the midpoint rule in double.
double table_rate(const std::string& path, double T) {
  std::FILE* f = std::fopen(path.c_str(), "r");
  int J = 0;
  EXPECT_EQ(std::fscanf(f, "%d", &J), 1);
  std::vector<double> E(J + 1), S(J + 1);
  for (int i = 0; i <= J; i++) EXPECT_EQ(std::fscanf(f, "%lf %lf", &E[i], &S[i]), 2);
  std::fclose(f);
  auto sigma = [&](double e) {
    if (e <= E[0]) return S[0];
    if (e >= E[J]) return S[J];
    const size_t m = std::lower_bound(E.begin(), E.end(), e) - E.begin();
    return S[m - 1] + (S[m] - S[m - 1]) * (e - E[m - 1]) / (E[m] - E[m - 1]);
  };
  return maxwell_rate(sigma, T);
}

}  // namespace

// What a gas file may hold and what the deck's selectors need from it; each refusal names the
// file, the line or the gas, and what is wrong.
TEST_F(CollisionTest, GasTableFileAndItsRefusals) {
  write("sigma.txt", "0 1e-20\n100 1e-20\n");
  struct Case {
    const char* name;
    const char* gasfile;  // nullptr: none
    std::map<int, std::string> deck;
    const char* refusal;
  };
  const Case cases[] = {
      {"no gas file", nullptr, helium(), "gas table file " /* run.inp.gas */},
      {"no section for the gas", "gas 2 helium\n", helium(), "has no section `gas 1`"},
      {"tables before a gas line", "elastic sigma.txt\n", helium(), "line 1: the tables of a gas"},
      {"gas number", "gas 4\n", helium(), "the gas number is 1, 2 or 3, not 4"},
      {"two sections", "gas 1 helium\ngas 1\n", helium(), "line 2: a second section for gas 1"},
      {"unknown word", "gas 1\nelastik sigma.txt\n", helium(), "unknown word elastik"},
      {"set name", "gas 1 ../helium\n", helium(), "letters, digits, _ and - only"},
      {"set not shipped", "gas 1 neon\n", helium(), "the set neon is not shipped"},
      {"lines after a shipped set", "gas 1 helium\nmass 4\n", helium(), "takes the shipped set"},
      {"a process twice", "gas 1\nelastic sigma.txt\nelastic sigma.txt\n", helium(),
       "`elastic` after `elastic`"},
      {"frame", "gas 1\nion_elastic com sigma.txt\n", helium(), "cm or lab, not com"},
      {"loss not positive", "gas 1\nexcitation 0 sigma.txt\n", helium(),
       "excitation loss = 0 must be positive"},
      {"missing process", "gas 1\nelastic sigma.txt\nexcitation 10 sigma.txt\n", helium(),
       "holds no ionization table, which Hydion = 5 asks for"},
      {"threshold above the table",
       "gas 1\nelastic sigma.txt\nexcitation 150 sigma.txt\nionization 20 sigma.txt\n"
       "ion_backscatter cm sigma.txt\n",
       helium(), "the excitation loss 150 eV lies above the last energy of its table (100 eV)"},
      {"other atom", "gas 1 argon\n", helium(), "is for atoms of 39.948 u"},
      {"no ion table",
       "gas 1\nelastic sigma.txt\nexcitation 10 sigma.txt\nionization 20 sigma.txt\n", helium(),
       "holds no ion table, which HH = 8 asks for"},
  };
  for (const Case& c : cases) {
    std::remove((dir + "/run.inp.gas").c_str());
    if (c.gasfile) write("run.inp.gas", c.gasfile);
    const std::string m = fatal_message([&] { gas(gas_deck(c.deck)); });
    EXPECT_NE(m.find(c.refusal), std::string::npos) << c.name << ": " << m;
    EXPECT_EQ(m.rfind("START: ", 0), 0u) << c.name << ": " << m;
  }
  // tables named one by one, beside the gas file, with a laboratory-frame ion table
  write("run.inp.gas",
        "gas 1\nmass 4.0026\nelastic sigma.txt\nexcitation 10 sigma.txt\n"
        "excitation 12 sigma.txt\nionization 20 sigma.txt\nion_backscatter lab sigma.txt\n");
  Sim& s = gas(gas_deck(helium()));
  EXPECT_EQ(s.Nexel[0], 1);
  EXPECT_FLOAT_EQ(s.extengy0[1][0], 12.0f);
  EXPECT_FLOAT_EQ(s.ionengy0[0], 20.0f);
  EXPECT_FLOAT_EQ(s.sctane[0][0], 0.0f);
  EXPECT_FLOAT_EQ(s.sctang[0][0], 0.0f);
  EXPECT_FLOAT_EQ(s.tables[0].ionBackscatter.E[1], 100 * s.nimiu[0][0]);  // to centre of mass
}

// The shipped helium set through the collision step: the ionization rate of electrons held
// at 6 and 12 eV (the same population every step) is the rate integrated from the shipped
// table, within 3 % (about 10^4 ionizations: 1 % of statistical spread).
TEST_F(CollisionTest, HeliumIonizationRateOfAMaxwellian) {
  write("run.inp.gas", "gas 1 helium\n");
  for (const double T : {6.0, 12.0}) {
    Sim& s = gas(gas_deck(helium(
        {{1, "2 100 1e6 1e-9 0.1 1e-4 1.0 0.0 0.0"}, {14, "2e21 6.6465e-27 0.025852 0 0.0"}})));
    const int np = 20000;
    const float vt = static_cast<float>(std::sqrt(T * QE / ME) / s.vscale);
    std::mt19937 gen(3);
    std::normal_distribution<float> g(0.0f, vt);
    fvec vx(np), vy(np), vz(np);
    for (int i = 0; i < np; i++) vx[i] = g(gen), vy[i] = g(gen), vz[i] = g(gen);
    long ions = 0;
    int steps = 0;
    for (; ions < 10000 && steps < 20000; steps++) {
      for (int i = 0; i < np; i++) {
        s.x[0][i] = 20.25 + i % 50;
        s.vx[0][i] = vx[i];
        s.vy[0][i] = vy[i];
        s.vz[0][i] = vz[i];
      }
      s.np[0] = np;
      s.np[1] = 0;
      mcc(s);
      ions += s.np[1];
    }
    const double k = table_rate(TESMO_SOURCE_DIR "/atdata/helium/ionization.txt", T);
    // each step tests np P electrons (the carry-over keeps the mean exact), each ionizing with
    // the share of its sigma v in the maximum, the neutral density being the largest everywhere
    const double P = s.mccs.col_prob_e[0], M = s.mccs.max_sigmav_e[0];
    const double expect = static_cast<double>(steps) * np * P * k / M;
    EXPECT_NEAR(ions, expect, 0.03 * expect) << T << " eV, k = " << k << ", steps " << steps;
    EXPECT_GT(P, 0.05);
  }
}

// He+ ions in a uniform field through cold helium with backscatter only (a constant cross
// section sigma up to 200 eV, so a mean free path lambda = 1/(n sigma)): each collision leaves
// the ion at rest, and a free flight from rest over an exponential path gives the mean velocity
// sqrt(2 a lambda / pi), a = qE/m; here lambda = 5 mm, E = 1 kV/m: 8.8e3 m/s. The null-
// collision step collides with the probability (1 - exp(-x)) nu/nu_max per step, x = nu_max dt,
// which lengthens the path by x/(1 - exp(-x)) (0.8 % here).
TEST_F(CollisionTest, IonDriftWithBackscatterOnlyIsTheMeanFreePaths) {
  write("sigma.txt", "0 2e-19\n200 2e-19\n200.1 0\n");
  write("run.inp.gas", "gas 1\nion_backscatter cm sigma.txt\n");
  // 1000 cells of 1 mm, 0.7 ns steps; 1e21 m^-3 of helium at 1e-4 eV (its thermal speed, 70
  // m/s, is below 1 % of the drift)
  const std::string ions =
      species_block({{1, "1.6022e-19 6.6456e-27 1 1 0"}, {2, "0 1 1 0 0"}}, true);
  Sim& s = gas(make_deck(one_gas(helium({{1, "2 1000 1e6 7e-10 1.0 1e-4 1.0 0.0 0.0"},
                                         {14, "1e21 6.6465e-27 1e-4 0 0.0"},
                                         {17, "0 0 0 0 0"},
                                         {18, "0 0 0 0 0"},
                                         {19, "0 0 0 0 0 0"}})),
                         empty_species(false) + ions));
  const int np = 4000;
  for (int i = 0; i < np; i++) place(s, 1, 100.5 + i % 200, 0.0f);
  const double m = s.m[1], E = 1000;
  const float kick = static_cast<float>(QE * E / m * s.dt * s.dt / s.dx);  // [cells/step^2]
  double sum = 0;
  long samples = 0;
  for (int t = 0; t < 16000; t++) {
    for (int i = 0; i < s.np[1]; i++) {
      s.vx[1][i] += kick;
      s.x[1][i] += s.vx[1][i];
      if (s.x[1][i] >= 900) s.x[1][i] -= 800;  // far from the walls, the gas is uniform
    }
    mcc(s);
    ASSERT_EQ(s.np[1], np);
    if (t < 4000) continue;  // five collision times to forget the start
    for (int i = 0; i < np; i++) sum += s.vx[1][i];
    samples += np;
  }
  const double x = static_cast<double>(s.mccs.max_sigmav_i[0][0]) * 1e21 * s.dt;
  EXPECT_LT(x, 0.02);
  const double lambda = 1 / (1e21 * 2e-19) * x / (1 - std::exp(-x));
  const double want = std::sqrt(2 * QE * E / m * lambda / M_PI);
  const double drift = sum / samples * s.dx / s.dt;
  EXPECT_NEAR(drift, want, 0.03 * want) << "drift [m/s]";
}

// With table sets the null-collision maximum is the largest sigma v over every float energy
// up to 4000 eV: no energy anywhere near a cell edge passes it, and one reaches it.
TEST_F(CollisionTest, TableSetMaximumCoversEveryEnergy) {
  write("run.inp.gas", "gas 1 helium\n");
  Sim& s = gas(gas_deck(helium()));
  mcc(s);
  const double me = s.m[0], mi = s.m[1], mu = s.nimiu[0][0];
  auto nu_e = [&](float E) {
    return static_cast<double>(sigma1(s, 0, E) + sigma2(s, 0, E, 0) + sigma3(s, 0, E)) *
           std::sqrt(E * 3.2044e-19 / me);
  };
  auto nu_i = [&](float E) {
    return static_cast<double>(sigma4(s, 0, 0, E) + sigma5(s, 0, 0, E)) *
           std::sqrt(E * 3.2044e-19 / mi / mu);
  };
  bool passed = false;
  auto sweep = [&passed](auto nu, double M, double width, double from, double to,
                         const char* what) {
    double worst = 0;
    for (long k = 0; from + k * width <= to; k++) {
      float E = static_cast<float>(from + k * width);
      for (int u = 0; u < 6; u++) E = std::nextafter(E, 0.0f);
      for (int u = 0; u < 12; u++, E = std::nextafter(E, 1e9f)) {
        if (E > 4000) break;
        if (nu(E) > M) {
          ADD_FAILURE() << what << " passes the maximum at " << E << " eV";
          passed = true;
          return worst;
        }
        worst = std::max(worst, nu(E) / M);
      }
    }
    return worst;
  };
  double e = 0, i = 0;
  for (const double w : {0.01, 0.02, 0.1})
    e = std::max(e, sweep(nu_e, s.mccs.max_sigmav_e[0], w, 0, 20, "e"));
  e = std::max(e, sweep(nu_e, s.mccs.max_sigmav_e[0], 1, 9.5, 4000, "e"));
  e = std::max(e, sweep(nu_e, s.mccs.max_sigmav_e[0], 1, 4000, 4000, "e"));  // the top
  i = std::max(i, sweep(nu_i, s.mccs.max_sigmav_i[0][0], 0.0001, 0, 0.1, "ion"));
  i = std::max(i, sweep(nu_i, s.mccs.max_sigmav_i[0][0], 0.1, 0.1, 20, "ion"));
  i = std::max(i, sweep(nu_i, s.mccs.max_sigmav_i[0][0], 1, 20, 4000, "ion"));
  EXPECT_FALSE(passed);
  EXPECT_GT(e, 0.999999) << e;
  EXPECT_GT(i, 0.999999) << i;
}

}  // namespace tesmo::testing
