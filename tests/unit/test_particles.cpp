// Storage: which array families exist after start-up for a given deck, with what sizes, and
// which are released at its end.
#include <gtest/gtest.h>

#include "deck_fixture.h"

namespace tesmo::testing {

TEST_F(DeckTest, FastRunHasNoFullDiagnosticsAndReleasesTheLoadFamilies) {
  Sim& s = startup(make_deck());
  EXPECT_EQ(s.nsp, 4);
  EXPECT_EQ(s.nfft, 0);
  ASSERT_EQ(s.x.size(), 4u);
  EXPECT_EQ(s.x[3].size(), 1000u);
  EXPECT_EQ(s.vz[3].size(), 1000u);
  EXPECT_EQ(s.srho[3].size(), 11u);
  EXPECT_EQ(s.av_e.size(), 4u);  // field solve on
  EXPECT_EQ(s.np_hist[0].size(), 64u);
  for (const fmat* m : {&s.Vx, &s.srho_ave, &s.fe, &s.kes_hist, &s.Tx}) EXPECT_TRUE(m->empty());
  for (const fvec* v : {&s.f_array, &s.phi_ave, &s.ese_hist, &s.pp, &s.vspart, &s.heat})
    EXPECT_TRUE(v->empty());
  EXPECT_TRUE(s.Ldav.empty());
  EXPECT_TRUE(s.fe_mid.empty());
  EXPECT_TRUE(s.xd.empty());
  EXPECT_TRUE(s.tx.empty());  // no magnetic field
  // released at the end of start-up
  EXPECT_TRUE(s.vpart.empty());
  EXPECT_TRUE(s.vperp0.empty());
  EXPECT_TRUE(s.Index.empty());
  EXPECT_TRUE(s.parvell.empty());
  EXPECT_TRUE(s.enter.empty());
  EXPECT_TRUE(s.seec.empty());
  EXPECT_TRUE(s.injtype.empty());
  EXPECT_TRUE(s.c_omt.empty());
}

TEST_F(DeckTest, FullDiagnosticsFamilies) {
  std::string e = species_block({{7, "5 1.0 9.0 4 -2e6 2e6 0 0 0 0"}});
  for (int ndp : {0, 2}) {
    SCOPED_TRACE(ndp);
    std::string g9 = ndp ? "0 1.0 2\n0.0 0.002\n0.004 0.006" : "0 1.0 0";
    Sim& s = startup(make_deck({{7, "1 0 0 0 20 0 0"}, {9, g9}}, e + species_block({}, true)));
    EXPECT_EQ(s.nfft, 16);
    EXPECT_EQ(s.Vx[2].size(), 11u);
    EXPECT_EQ(s.srho_ave_show[3].size(), 11u);
    EXPECT_EQ(s.f_array.size(), 16u);
    EXPECT_FLOAT_EQ(s.f_array[3], 3 * s.df);
    EXPECT_EQ(s.phi_hist[1].size(), 16u);
    EXPECT_EQ(s.kes_hist[3].size(), 64u);
    EXPECT_EQ(s.xd[1].size(), 1000u);
    ASSERT_EQ(s.e_array[0].size(), 5u);
    // the energy axis runs from the minimum to the maximum energy inclusive [run units]
    EXPECT_FLOAT_EQ(s.e_array[0][0] * s.Escale[0], 1.0f);
    EXPECT_FLOAT_EQ(s.e_array[0][4] * s.Escale[0], 9.0f);
    EXPECT_FLOAT_EQ(s.th_array[2][4], 4 * 1.5707963267948966f / 4);
    // the velocity axis holds bin centres
    ASSERT_EQ(s.fvx_array[0].size(), 4u);
    EXPECT_FLOAT_EQ(s.fvx_array[0][0] * s.vscale, -1.5e6f);
    EXPECT_FLOAT_EQ(s.fvx_array[0][3] * s.vscale, 1.5e6f);
    EXPECT_EQ(s.fe_mid.empty(), ndp == 0);
    if (ndp) {
      EXPECT_EQ(s.fe_mid[2].size(), 2u);
      EXPECT_EQ(s.fe_mid[2][1].size(), 5u);
      EXPECT_EQ(s.f_vpar_show[0][1].size(), 4u);
    }
  }
}

TEST_F(DeckTest, ConditionalFamiliesFollowTheDeck) {
  const std::string ion = species_block({{5, "0.0 10.0 10.0 0.0 0.0"}}, true);
  const std::string el = species_block({{5, "0.0 10.0 10.0 0.0 0.0"}});
  {  // Coulomb collisions
    Sim& s = startup(make_deck({{12, "2 1e18 0.0 1"}}, el + ion));
    EXPECT_EQ(s.Ldav.size(), 2u);
    EXPECT_EQ(s.Ldav[1].size(), 10u);
    EXPECT_EQ(s.pp.size(), 2u);
    EXPECT_EQ(s.vspart.size(), 4u);
  }
  {  // wall injection keeps its family and tables
    std::string inj = species_block({{3, "1e20 1.0 1.0 0.0 0.0"}});
    Sim& s = startup(make_deck({}, inj + ion));
    EXPECT_EQ(s.inject, (ivec{1, 0, 1, 0}));
    EXPECT_EQ(s.parvell.size(), 4u);
    EXPECT_EQ(s.parvelr[3].size(), 2097152u);
    EXPECT_FLOAT_EQ(s.enter[0][0], (1e20f * 1) * 1e-10f * 1e-4f * 1 / 1e6f);
    EXPECT_TRUE(s.seec.empty());
  }
  {  // too weak an injection counts as none
    std::string weak = species_block({{3, "1e13 1.0 1.0 0.0 0.0"}});
    Sim& s = startup(make_deck({}, weak + ion));
    EXPECT_EQ(s.inject, (ivec{0, 0, 0, 0}));
    EXPECT_TRUE(s.parvell.empty());
  }
  {  // a secondary channel keeps the emission family
    std::string sec = species_block({{8, "1 2 0 0.5 0.5 1.0 1.0"}, {9, "2.0 2.0 0 0 1.0 1.0"}});
    Sim& s = startup(make_deck({}, sec + ion));
    EXPECT_EQ(s.Nsec, (ivec{1, 0, 1, 0}));
    EXPECT_EQ(s.seec.size(), 4u);
    EXPECT_TRUE(s.parvell.empty());
  }
  {  // wall mode 2 in a magnetic field keeps the return counters
    std::string ret = species_block({{4, "0 0 0 0 0 2"}});
    Sim& s = startup(make_deck({{1, "2 10 1e6 1e-10 0.01 1e-4 1.0 0.01 30"}}, ret + ion));
    EXPECT_EQ(s.c_omt.size(), 4u);
    EXPECT_EQ(s.c_omt[0].size(), 1000u);
    EXPECT_EQ(s.tx.size(), 4u);
    EXPECT_GT(s.count_max[0], 0);
    EXPECT_EQ(s.count_max[1], 0);
  }
  {  // first source with heating, and source kind 4
    std::string heated = species_block({{1, "-1.6022e-19 9.109e-31 1 1 1"}});
    Sim& s = startup(make_deck({{10, "4 1e20 0.002 0.0 0.5 0 0.0 0.0"}}, heated + ion));
    EXPECT_EQ(s.heat.size(), 4u);
    EXPECT_EQ(s.ht_sp[0], 1);
    EXPECT_GT(s.heat[0], 0.0f);
    EXPECT_LT(s.heat[0], 1.0f);
    ASSERT_EQ(s.phi_six.size(), 11u);
    EXPECT_EQ(s.phi_six[7].x, 7);
    EXPECT_EQ(s.totalLen.size(), 11u);
  }
}

}  // namespace tesmo::testing
