// Species blocks and their derived constants: the twins, the second-source line, the bins,
// the Coulomb-collision constants, the emission channels and every refusal.
#include <gtest/gtest.h>

#include <cmath>

#include "deck_fixture.h"

namespace tesmo::testing {

namespace {
float thermal(float T, float m) {
  return static_cast<float>(std::sqrt(std::fabs(T * 1.6022e-19 / m)));
}
const float kMe = 9.109e-31f, kMp = 1.6726e-27f;
}  // namespace

TEST_F(DeckTest, TwinsGetCopiesOfTheirBlocks) {
  std::string ions = species_block({{1, "1.6022e-19 1.6726e-27 3 2 1"}}, true);
  Sim& s = blocks(make_deck({}, species_block() + ions));
  ASSERT_EQ(s.nsp, 4);
  EXPECT_EQ(initnp, (ivec{100, 200, 100, 200}));  // the deck density once in each twin
  for (int isp : {0, 1}) {
    int vsp = isp + 2;
    EXPECT_EQ(s.q[vsp], s.q[isp]);
    EXPECT_EQ(s.m[vsp], s.m[isp]);
    EXPECT_EQ(s.qm[vsp], s.qm[isp]);
    EXPECT_EQ(s.nstep[vsp], s.nstep[isp]);
    EXPECT_EQ(s.wt[vsp], s.wt[isp]);
    EXPECT_EQ(s.vpart[vsp], s.vpart[isp]);
    EXPECT_EQ(s.Escale[vsp], s.Escale[isp]);
    EXPECT_EQ(s.Fscale[vsp], s.Fscale[isp]);
  }
  EXPECT_EQ(s.nstep[3], 3);
  EXPECT_EQ(s.wt[1], 2);
  EXPECT_EQ(s.ht_sp[1], 0);  // no heating anywhere: the switch is cleared
  EXPECT_FLOAT_EQ(s.qm[1], 1.6022e-19f / kMp);
  EXPECT_FLOAT_EQ(s.q[1], 1e6f / 2 / 1e-4f * 1.6022e-19f);  // charge per area of a super-particle
  EXPECT_FLOAT_EQ(s.vpart[0], thermal(1.0f, kMe) / s.vscale);
  EXPECT_FLOAT_EQ(s.Escale[0], static_cast<float>(0.5 * s.vscale * s.vscale * kMe / 1.6022e-19));
  EXPECT_FLOAT_EQ(s.Fscale[1], 1e6f / (2 * 1e-10f * 10.0f * 1e-4f));
  EXPECT_FLOAT_EQ(s.fr_E[0], s.dttx * s.qm[0]);
  EXPECT_FLOAT_EQ(s.vxscale, thermal(1.0f, kMe));  // the fastest speed of all species [m/s]
}

TEST_F(DeckTest, SecondSourceLine) {
  const std::map<int, std::string> sources = {{10, "0 0.0 0.002 0.0 0.0 0 0.0 0.0"},
                                              {11, "1 0 1e20 0.002 0.0 0.0 0 0.0 0.0"}};
  struct Case {
    std::string g5, g6;
    float share;
    float T;
  } cases[] = {
      {"0.5 1.0 1.0 0.0 0.0", "a comment line\n2.0 3.0 3.0 5.0 6.0", 2.0f, 3.0f},
      {"0.5 1.0 1.0 0.0 0.0", "another comment\n4.0 4.0 5.0 6.0 words after the numbers", 0.5f,
       4.0f},
      // the search starts on the line where the first-source group ended
      {"0.5 1.0 1.0 0.0 0.0 7.0 8.0 8.0 5.0 6.0", "", 7.0f, 8.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.g6);
    std::string e = species_block({{5, c.g5}, {6, c.g6}});
    Sim& s = blocks(make_deck(sources, e + species_block({}, true)));
    EXPECT_FLOAT_EQ(s.Src_con1[0], c.share * s.Src1);
    EXPECT_FLOAT_EQ(s.vspart1[0], thermal(c.T, kMe) / s.vscale);
    EXPECT_FLOAT_EQ(s.vspar01[0], 5.0f / s.vscale);
    EXPECT_FLOAT_EQ(s.vsperp01[2], 6.0f / s.vscale);
    EXPECT_EQ(s.Src_con[0], 0.0f);  // the first source, switched on with zero strength
    EXPECT_EQ(s.m[1], kMp);         // the next block is read from the right place
  }
}

TEST_F(DeckTest, BinsOfFullDiagnosticsRuns) {
  std::string e = species_block({{7, "1 2.0 12.0 0 -1e6 3e6 0.25 0.5 0.75 1.0"}});
  Sim& s = blocks(make_deck({{7, "1 0 0 0 20 0 0"}}, e + species_block({}, true)));
  EXPECT_EQ(s.nbin[0], 2);  // raised to at least 2
  EXPECT_EQ(s.nbin_fvx[2], 2);
  EXPECT_FLOAT_EQ(s.de[0], 10.0f / s.Escale[0]);
  EXPECT_FLOAT_EQ(s.emin[0], 2.0f / s.Escale[0]);
  EXPECT_FLOAT_EQ(s.dtheta[0], 1.5707963267948966f);
  EXPECT_FLOAT_EQ(s.de_fvx[0], 4e6f / 2 / s.vscale);
  EXPECT_FLOAT_EQ(s.vx_min[0], -1e6f / s.vscale);
  EXPECT_FLOAT_EQ(s.gridref_l0[2], 0.25f);
  EXPECT_FLOAT_EQ(s.gridref_rsramp[0], 1.0f);
}

TEST_F(DeckTest, SpeciesBlockRefusals) {
  const std::string ion = species_block({}, true);
  const std::map<int, std::string> slow = {{7, "1 0 0 0 20 0 0"}};
  const std::map<int, std::string> one_species = {{1, "1 10 1e6 1e-10 0.01 1e-4 1.0 0.0 0.0"}};
  struct Case {
    std::map<int, std::string> general;
    std::string blocks;
    std::string message;
  } cases[] = {
      {{},
       species_block({{8, "4 1 0 0.1 0.1 0 0"}}) + ion,
       "Too many types of secondaries (Nsec)\n"},
      {one_species,
       species_block({{8, "3 1 0 0.1 0.1 0 0"},
                      {10, "1 0 0.1 0.1 0 0\n2.0 2.0 0 0 0 0\n1 0 0.1 0.1 0 0\n2.0 2.0 0 0 0 0"}}),
       "Number of secondaries exceeds number of species!\n"},
      {{}, species_block({{8, "1 0 0 0.1 0.1 0 0"}}) + ion, "SecSp = 0 !\n"},
      {{}, species_block({{8, "1 5 0 0.1 0.1 0 0"}}) + ion, "SecSp exceeds number of species!\n"},
      {slow, species_block({{7, "10 5.0 5.0 10 -1e6 1e6 0 0 0 0"}}) + ion, "Emin >= Emax!\n"},
      {slow, species_block({{7, "10 0.0 5.0 10 1e6 1e6 0 0 0 0"}}) + ion, "vxmin >= vxmax!\n"},
      {{},
       species_block() + species_block({{1, "1.6022e-19 1.6726e-27 0 1 0"}}, true),
       "START: nstep of species 1 must be at least 1"},
      {{},
       species_block({{1, "-1.6022e-19 9.109e-31 1 0 0"}}) + ion,
       "START: wt of species 0 must be at least 1"},
      {{},
       species_block() + "1.6022e-19 1.6726e-27 1 1 0\n1e14 1 1 0 0\n0 0 0\n",
       "START: input deck " + std::string("DIR") +
           "/deck.inp ended while reading species 1 "
           "group 3 (flux Tpar Tperp vpar vperp)"},
      {{},
       species_block() + "1.6022e-19 1.6726e-27 1 1 0\n1e14 1 1 0 0\n0 0 0 0 0\n"
                         "0 0 0 0 0 0\n0 1 1 0 0\nonly words\n",
       "START: input deck DIR/deck.inp ended while reading species 1 group 6 (share Tpar Tperp "
       "vpar vperp)"},
      {{{1, "2 10 1e6 1e-10 0.01 1e-4 1.0 0.1 0.0"}},
       species_block({{3, "1e20 1.0 2.0 0.0 0.0"}}) + ion,
       "For magnetized particles injected at the wall T_par=T_perp\n"},
  };
  for (const Case& c : cases) {
    std::string expected = c.message;
    size_t p = expected.find("DIR");
    if (p != std::string::npos) expected.replace(p, 3, dir);
    EXPECT_EQ(fatal_message([&] { blocks(make_deck(c.general, c.blocks)); }), expected);
  }
}

TEST_F(DeckTest, InitialCountAboveCapacityStopsBeforeLoading) {
  std::string dense = species_block({{2, "1e16 1.0 1.0 0.0 0.0"}});
  EXPECT_EQ(fatal_message([&] { startup(make_deck({}, dense + species_block({}, true))); }),
            "START: species 0 would load 10000 particles, more than MAXLEN = 1000");
}

// ---------- emission channels ----------

TEST_F(DeckTest, InactiveChannelsAreReplacedByTheLast) {
  // channel 0 has no yield anywhere; channels 1 and 2 emit
  std::string e = species_block({{8, "3 2 0 0.0 0.0 1.0 1.0"},
                                 {9, "2.0 2.0 0 0 1.0 1.0"},
                                 {10,
                                  "2 0 0.5 0.5 1.0 1.0\n3.0 3.0 0 0 1.0 1.0\n"
                                  "1 1 0.3 0.0 4.0 4.0\n5.0 5.0 0 0 9.0 9.0"}});
  Sim& s = blocks(make_deck({}, e + species_block({}, true)));
  for (int isp : {0, 2}) {
    SCOPED_TRACE(isp);
    ASSERT_EQ(s.Nsec[isp], 2);
    EXPECT_EQ(s.srf[isp], (ivec{1, 1}));
    EXPECT_EQ(s.secsp[isp][0], 0);  // the old last channel, 0-based
    EXPECT_EQ(s.sectype[isp][0], 1);
    EXPECT_FLOAT_EQ(s.seec[isp][0][0], static_cast<float>(s.vscale * 1e-06 * 0.3f));
    EXPECT_FLOAT_EQ(s.E0[isp][0][0], 5.0f / s.Escale[isp] * s.Escale[isp] / s.vscale);
    EXPECT_FLOAT_EQ(s.Tseec[isp][0][1], thermal(9.0f, kMe) / s.vscale);
    EXPECT_EQ(s.secsp[isp][1], 1);
    EXPECT_FLOAT_EQ(s.seec[isp][1][1], 0.5f);
    EXPECT_FLOAT_EQ(s.Ew[isp][1][0], 1.0f / s.Escale[isp]);
  }
  EXPECT_EQ(s.inj_max, 0);
  ASSERT_EQ(s.parvels.size(), 1u);
  EXPECT_EQ(s.parvels[0].size(), 2097152u);
}

TEST_F(DeckTest, WallsThatMayEmit) {
  const std::string ch = "1 2 0 0.5 0.5 1.0 1.0";
  const std::string ion = species_block({}, true);
  struct Case {
    std::string reflux, g4;
    ivec srf;
    int nsec;
  } cases[] = {
      {"0", "0 0 0 0 0 0", {1, 1}, 1},
      {"0", "0 0 0 0 0 1", {1, 0}, 1},  // a wall mode suppresses the right wall
      {"1", "0 0 0 0 0 0", {0, 1}, 1},
      {"1", "0 0 0 0 0 1", {0, 0}, 0},
      {"2", "0 0 0 0 0 0", {0, 0}, 0},
      {"3", "0 0 0 0 0 0", {0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reflux + " / " + c.g4);
    std::string e = species_block({{4, c.g4}, {8, ch}, {9, "2.0 2.0 0 0 1.0 1.0"}});
    // bmag > 0 keeps the wall mode, which otherwise becomes 0
    Sim& s = blocks(make_deck(
        {{1, "2 10 1e6 1e-10 0.01 1e-4 1.0 1e-4 0.0"}, {2, "0.0 0.0 16 0 1000 0.0 " + c.reflux}},
        e + ion));
    EXPECT_EQ(s.srf[0], c.srf);
    EXPECT_EQ(s.Nsec[0], c.nsec);
  }
  // without a magnetic field every wall mode becomes 0, so the right wall emits
  std::string e = species_block({{4, "0 0 0 0 0 1"}, {8, ch}, {9, "2.0 2.0 0 0 1.0 1.0"}});
  Sim& s = blocks(make_deck({}, e + ion));
  EXPECT_EQ(s.i_t[0], 0);
  EXPECT_EQ(s.srf[0], (ivec{1, 1}));
}

TEST_F(DeckTest, EmissionRefusals) {
  const std::string ion = species_block({}, true);
  struct Case {
    std::string g8, g9, message;
  } cases[] = {
      {"1 2 2 0.5 0.5 1.0 1.0", "2.0 2.0 0 0 1.0 1.0",
       "Code does not know this type of injection, check sectype for isp=0\n"},
      {"1 2 0 0.5 0.5 1.0 1.0", "0.5 2.0 0 0 1.0 1.0",
       "Too low E0 for electron-like secondaries\n"},
      {"1 2 0 0.5 0.5 1.0 1.0", "2.0 2.0 0 1 1.0 1.0",
       "This type of injection is not known, check injection for isp=0\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fatal_message([&] {
                blocks(make_deck({}, species_block({{8, c.g8}, {9, c.g9}}) + ion));
              }),
              c.message);
}

// ---------- Coulomb-collision constants ----------

TEST_F(DeckTest, CoulombLogarithmOfAHydrogenPlasma) {
  // 10 eV electrons at 1e18 m^-3: the textbook value is about 12.5
  std::string e = species_block({{5, "0.0 10.0 10.0 0.0 0.0"}});
  std::string p = species_block({{5, "0.0 10.0 10.0 0.0 0.0"}}, true);
  Sim& s = blocks(make_deck({{12, "2 1e18 0.0 1"}}, e + p));
  EXPECT_GT(s.LL[0], 11.5f);
  EXPECT_LT(s.LL[0], 13.5f);
  EXPECT_NEAR(s.Z[0], 1.0f, 1e-4);
  EXPECT_NEAR(s.Z[1], 1.0f, 1e-4);
  EXPECT_NEAR(s.miu[0], 1.0f, 1e-3);
  EXPECT_NEAR(s.miu[1], 1836.0f, 1.0f);
  EXPECT_GT(s.pp[0], 0.0f);
  EXPECT_EQ(s.LL_01, s.LL[0]);
  EXPECT_FLOAT_EQ(s.m_0 + s.m_1, 1.0f);
  // cc_coef and dshort scale the strength; 0 leaves it as it is
  float pp0 = s.pp[0], pp01 = s.pp_01;
  Sim& t = blocks(make_deck({{12, "2 1e18 3.0 1"}, {2, "0.0 0.0 16 0 1000 -2.0 0"}}, e + p));
  EXPECT_FLOAT_EQ(t.pp[0], 6 * pp0);
  EXPECT_FLOAT_EQ(t.pp_01, 6 * pp01);
}

// The charge number is formed in double (area*|q| in float gives exactly 1 here) and the
// logarithms of the Coulomb logarithm are taken in double of single-precision arguments. The
// expected values were worked out apart from the code from the float inputs Z = 0.99999994,
// vspart = 0.0500000119, miu = 1, vscale = 1e7 and lsq_n = 20.7232666; the float forms give
// LL = 9.44382381, 9.09218884 and LL_01 = 10.1369705 instead.
TEST_F(DeckTest, CoulombConstantsInTheirPrecision) {
  // 1e-5 m cells, 1e-12 s steps (vscale 1e7 m/s), electrons at 0.05 cells per step
  std::string e =
      species_block({{1, "-1.6022e-19 9.1094e-31 1 1 0"}, {5, "0.0 1.42139 1.0 0.0 0.0"}});
  std::string p = species_block({{5, "0.0 1.0 1.0 0.0 0.0"}}, true);
  Sim& s = blocks(make_deck({{1, "2 10 1e8 1e-12 1e-4 1e-4 1.0 0.0 0.0"},
                             {8, "0 0 0 0 0.0 0.00005"},
                             {12, "2 1e18 0.0 1"}},
                            e + p));
  ASSERT_FLOAT_EQ(s.vspart[0], 0.05f);
  EXPECT_EQ(s.Z[0], 0.99999994f);
  EXPECT_EQ(s.Z[1], 0.99999994f);
  EXPECT_EQ(s.LL[0], 9.44382477f);
  EXPECT_EQ(s.LL[1], 9.09218979f);
  EXPECT_EQ(s.LL_01, 10.1369715f);
}

// The flux-window length wt*nstep*nfft1 of the energy-flux scale is formed from float factors:
// as an int product 1000 x 100 x 32768 overflows to a negative scale.
TEST_F(DeckTest, EnergyFluxScaleOfALongWindow) {
  std::string e = species_block({{1, "-1.6022e-19 9.109e-31 100 1000 0"}});
  Sim& s =
      blocks(make_deck({{3, "32768 64"}, {8, "0 0 1 0 0.0 0.005"}}, e + species_block({}, true)));
  ASSERT_EQ(s.Ef_flag, 1);
  // 1e6 x 284.27 eV x 1.6022e-19 J/eV / (wt nfft1 = 3.2768e7 x 1e-10 s x 1e-4 m^2): the
  // window is nfft1 steps whatever nstep is
  EXPECT_NEAR(s.Qwscale[0], 1.38993e-4, 1e-8);
  // 1e6 / (1000 x 1e-10 s x 32768 x 1e-4 m^2)
  EXPECT_NEAR(s.Fscale[0], 3.0517578e12, 3e6);
}

TEST_F(DeckTest, CoulombRefusals) {
  std::string e = species_block({{5, "0.0 10.0 10.0 0.0 0.0"}});
  std::string p = species_block({{5, "0.0 10.0 10.0 0.0 0.0"}}, true);
  std::string heavy =
      species_block({{1, "1.6022e-19 1.6726e-27 1 2 0"}, {5, "0.0 10.0 10.0 0.0 0.0"}}, true);
  std::string cold = species_block({{5, "0.0 0.0 10.0 0.0 0.0"}});
  struct Case {
    std::string g12, blocks, message;
  } cases[] = {
      {"1 1e18 0.0 1", cold + p, "v_thermal_electron=0\n"},
      {"2 1e18 0.0 1", e + heavy, "For Coulomb collisions same particle weight is reqired!\n"},
      {"1 1e30 0.0 1", e + p, "Landau log. < 5 for speciec 0\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fatal_message([&] { blocks(make_deck({{12, c.g12}}, c.blocks)); }), c.message);
}

}  // namespace tesmo::testing
