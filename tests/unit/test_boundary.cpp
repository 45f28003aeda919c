// The boundary sweep: absorption and refilling from the end, reflection into the twin,
// periodic walls, wall injection with its carried fraction, the left-wall current of
// sub-cycled species, the gyration outside the right wall, the wall diagnostics, the
// distribution windows and the refusal of an insertion into a full species.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>

#include "base/chunks.h"
#include "collisions/somef.h"
#include "deck_fixture.h"

namespace tesmo::testing {

namespace {

void push_all(Sim& s) {
  for (int& d : s.dinj) d = 1;
}

// Deck of the default system (10 cells, xnc = 10) with wall mode `reflux` and species-0
// reflection probabilities `gridref` (left, right).
std::string walls_deck(int reflux, const std::string& gridref = "0 0 0 0") {
  std::string e = species_block({{2, "0 1 1 0 0"}, {7, "10 0.0 10.0 10 -1e6 1e6 " + gridref}});
  return make_deck({{2, "0.0 0.0 16 0 1000 0.0 " + std::to_string(reflux)}},
                   e + species_block({{2, "0 1 1 0 0"}}, true));
}

}  // namespace

TEST_F(DeckTest, AbsorbingWallsRefillFromTheEnd) {
  Sim& s = startup(walls_deck(0));
  clear(s);
  place(s, 0, 5.0, 0.1f);
  place(s, 0, -0.5, -0.2f);  // absorbed at the left wall: the last particle takes its slot
  place(s, 0, 3.0, 0.3f);
  place(s, 0, 10.5, 0.4f);  // the last one, examined at slot 1 and absorbed at the right wall
  push_all(s);
  adjust(s);
  ASSERT_EQ(s.np[0], 2);
  EXPECT_EQ(s.x[0][0], 5.0);
  EXPECT_EQ(s.x[0][1], 3.0);
  EXPECT_EQ(s.vx[0][1], 0.3f);
  EXPECT_EQ(s.np[2], 0);  // nothing reflected
  EXPECT_EQ(s.F_temp[0], 1.0f);
  EXPECT_EQ(s.F_tempRHS[0], 1.0f);
  // one electron collected by the left wall in one push of dt
  EXPECT_FLOAT_EQ(s.jwall[0], s.q[0] / s.dt);
}

TEST_F(DeckTest, RemovingTheLastParticleShortensTheArray) {
  Sim& s = startup(walls_deck(0));
  clear(s);
  place(s, 0, 5.0, 0.1f);
  place(s, 0, 4.0, 0.2f);
  place(s, 0, 10.5, 0.4f);
  push_all(s);
  adjust(s);
  ASSERT_EQ(s.np[0], 2);
  EXPECT_EQ(s.x[0][0], 5.0);
  EXPECT_EQ(s.x[0][1], 4.0);
  // a run of particles beyond the walls at the end of the array empties it from behind
  place(s, 0, -0.5, -0.1f);
  place(s, 0, 11.0, 0.1f);
  s.x[0][0] = -1.0;
  adjust(s);
  ASSERT_EQ(s.np[0], 1);
  EXPECT_EQ(s.x[0][0], 4.0);
  EXPECT_EQ(s.F_temp[0], 2.0f);
  EXPECT_EQ(s.F_tempRHS[0], 2.0f);
}

TEST_F(DeckTest, ReflectingWallsMoveParticlesIntoTheTwin) {
  struct Case {
    int reflux;
    const char* gridref;
    int twin_count, left_in_primary;
  };
  // reflux 0 with gridref_l = 1, reflux 1 (left always), reflux 2 (both always)
  for (Case c : {Case{0, "1 0 0 0", 2, 1}, Case{1, "0 0 0 0", 2, 1}, Case{2, "0 0 0 0", 3, 1}}) {
    SCOPED_TRACE(c.reflux);
    Sim& s = startup(walls_deck(c.reflux, c.gridref));
    clear(s);
    place(s, 0, -0.25, -0.5f, 0.1f, 0.2f);
    place(s, 0, 4.0, 0.5f);
    place(s, 0, -1.5, -2.0f);
    place(s, 0, 10.75, 0.5f);  // absorbed unless the right wall reflects
    place(s, 2, -0.5, -0.5f);  // a twin's particle reflects in place
    push_all(s);
    adjust(s);
    EXPECT_EQ(s.np[0], c.left_in_primary);
    EXPECT_EQ(s.x[0][0], 4.0);
    ASSERT_EQ(s.np[2], 1 + c.twin_count);
    EXPECT_EQ(s.x[2][0], 0.5);
    EXPECT_EQ(s.vx[2][0], 0.5f);
    EXPECT_EQ(s.x[2][1], 0.25);
    EXPECT_EQ(s.vx[2][1], 0.5f);
    EXPECT_EQ(s.vy[2][1], 0.1f);
    EXPECT_EQ(s.vz[2][1], 0.2f);
    // the right-wall particle took the emptied slot first; reflected, it comes next
    const int deep = c.reflux == 2 ? 3 : 2;
    EXPECT_EQ(s.x[2][deep], 1.5);
    EXPECT_EQ(s.vx[2][deep], 2.0f);
    if (c.reflux == 2) {
      EXPECT_EQ(s.x[2][2], 9.25);
      EXPECT_EQ(s.vx[2][2], -0.5f);
    }
    EXPECT_EQ(s.F_temp[0], 2.0f);  // counted although nothing was absorbed
    EXPECT_EQ(s.F_tempRHS[0], 1.0f);
    EXPECT_EQ(s.jwall[0], 0.0f);
  }
}

TEST_F(DeckTest, PeriodicWallsShiftBySystemLength) {
  Sim& s = startup(walls_deck(3));
  clear(s);
  place(s, 0, -0.25, -0.5f);
  place(s, 0, 10.5, 0.75f);
  place(s, 0, 5.0, 0.1f);
  push_all(s);
  adjust(s);
  ASSERT_EQ(s.np[0], 3);
  EXPECT_EQ(s.np[2], 0);
  EXPECT_EQ(s.x[0][0], 9.75);
  EXPECT_EQ(s.vx[0][0], -0.5f);
  EXPECT_EQ(s.x[0][1], 0.5);
  EXPECT_EQ(s.vx[0][1], 0.75f);
  EXPECT_EQ(s.F_temp[0], 1.0f);
  EXPECT_EQ(s.F_tempRHS[0], 1.0f);
}

TEST_F(DeckTest, WallInjectionCarriesTheFraction) {
  // 2.5e20 m^-2 s^-1 through 1e-4 m^2 in 1e-10 s at 1e6 per super-particle: 2.5 per push
  std::string e = species_block({{2, "0 1 1 0 0"}, {3, "2.5e20 1.0 1.0 0.0 0.0"}});
  Sim& s = startup(make_deck({}, e + species_block({{2, "0 1 1 0 0"}}, true)));
  ASSERT_EQ(s.inject[0], 1);
  s.enter[0][0] = 2.5f;
  clear(s);
  std::vector<int> counts;
  for (int push = 0; push < 6; push++) {
    const int before = s.np[0];
    push_all(s);
    adjust(s);
    counts.push_back(s.np[0] - before);
    EXPECT_FLOAT_EQ(s.jwall[0], -counts.back() * s.q[0] / s.dt);
  }
  EXPECT_EQ(counts, (std::vector<int>{3, 2, 3, 2, 3, 2}));
  for (int i = 0; i < s.np[0]; i++) {
    EXPECT_GE(s.x[0][i], 0.0);
    EXPECT_GT(s.vx[0][i], 0.0f);
    EXPECT_LE(s.x[0][i], s.vx[0][i]);  // within one step's flight of the wall
  }
}

// The drift of a wall flux is counted away from its wall at both walls: a cold beam leaves
// the left wall with vx > 0 and the right wall with vx < 0 at the drift speed, and a drift
// speeds a thermal flux up away from its wall.
TEST_F(DeckTest, InjectionDriftIsCountedAwayFromEitherWall) {
  // mean speed away from wall w [m/s] of one push of injected electrons, with the wall line
  auto entering = [&](int w, const std::string& line) {
    std::map<int, std::string> g = {{2, "0 1 1 0 0"}};
    g[3 + w] = line + (w == 1 ? " 0" : "");
    Sim& s = startup(make_deck({}, species_block(g) + species_block({{2, "0 1 1 0 0"}}, true)));
    clear(s);
    push_all(s);
    adjust(s);
    EXPECT_GT(s.np[0], 100);
    double sum = 0;
    for (int i = 0; i < s.np[0]; i++) {
      EXPECT_GE(s.x[0][i], 0.0);
      EXPECT_LE(s.x[0][i], s.xnc);
      const double away = (w == 0 ? 1 : -1) * s.vx[0][i] * s.vscale;
      EXPECT_GE(away, 0.0) << "wall " << w << ", particle " << i;
      sum += away;
    }
    return sum / s.np[0];
  };
  for (int w = 0; w < 2; w++) {
    SCOPED_TRACE(w == 0 ? "left wall" : "right wall");
    EXPECT_NEAR(entering(w, "2e22 0.0 0.0 1e5 0.0"), 1e5, 1.0);  // 200 per push
    const double still = entering(w, "2e22 1.0 1.0 0.0 0.0");
    const double drifting = entering(w, "2e22 1.0 1.0 4.2e5 0.0");
    const double vt = std::sqrt(1.6022e-19 / 9.109e-31);
    EXPECT_NEAR(still, std::sqrt(M_PI / 2) * vt, 0.1 * vt);  // the flux-weighted Maxwellian
    EXPECT_GT(drifting, still + 0.4 * vt);
  }
}

TEST_F(DeckTest, SubCycledSpeciesKeepsItsWallCurrent) {
  std::string e = species_block({{1, "-1.6022e-19 9.109e-31 4 1 0"}, {2, "0 1 1 0 0"}});
  Sim& s = startup(make_deck({}, e + species_block({{2, "0 1 1 0 0"}}, true)));
  clear(s);
  place(s, 0, -0.5, -1.0f);
  s.dinj = {1, 1, 1, 1};
  adjust(s);
  const float j = s.q[0] / (4 * s.dt);
  EXPECT_FLOAT_EQ(s.jwall[0], j);
  place(s, 0, -0.5, -1.0f);  // not looked at until the species' next push
  s.dinj = {0, 1, 0, 1};
  for (int step = 0; step < 3; step++) adjust(s);
  EXPECT_FLOAT_EQ(s.jwall[0], j);
  EXPECT_EQ(s.np[0], 1);
  s.dinj = {1, 1, 1, 1};
  adjust(s);
  EXPECT_FLOAT_EQ(s.jwall[0], j);
  EXPECT_EQ(s.np[0], 0);
  adjust(s);
  EXPECT_EQ(s.jwall[0], 0.0f);
}

TEST_F(DeckTest, GyrationOutsideTheRightWall) {
  // electrons in 0.07 T along x gyrate in about five pushes of 1e-10 s
  std::string e = species_block({{2, "0 1 1 0 0"}, {4, "0.0 0.0 0.0 0.0 0.0 2"}});
  Sim& s = startup(make_deck({{1, "2 10 1e6 1e-10 0.01 1e-4 1.0 0.07 0.0"}},
                             e + species_block({{2, "0 1 1 0 0"}}, true)));
  ASSERT_EQ(s.i_t[0], 2);
  const int count_max = s.count_max[0];
  ASSERT_GE(count_max, 3);
  clear(s);
  place(s, 0, 10.5, 0.5f);   // moving outward along the field: gyrates outside
  place(s, 0, 10.5, -0.5f);  // moving back: counted and removed at once
  place(s, 0, 5.0, 0.1f);
  push_all(s);
  adjust(s);
  ASSERT_EQ(s.np[0], 2);
  EXPECT_EQ(s.F_tempRHS[0], 2.0f);
  EXPECT_EQ(s.x[0][0], 10.5);
  EXPECT_EQ(s.c_omt[0][0], 1);
  for (int push = 2; push <= count_max; push++) {
    adjust(s);
    ASSERT_EQ(s.np[0], 2) << push;
    EXPECT_EQ(s.c_omt[0][0], push);
  }
  EXPECT_EQ(s.F_tempRHS[0], 2.0f);  // counted once only
  adjust(s);                        // push count_max + 1 outside: the particle is gone
  ASSERT_EQ(s.np[0], 1);
  EXPECT_EQ(s.x[0][0], 5.0);
  EXPECT_EQ(s.c_omt[0][0], 0);
  // a particle that comes back inside has its counter reset
  place(s, 0, 10.5, 0.5f);
  adjust(s);
  s.x[0][1] = 9.5;
  adjust(s);
  EXPECT_EQ(s.c_omt[0][1], 0);
}

// A particle gyrating outside the right wall that is moved into the slot of a particle absorbed
// at the left wall keeps its count of pushes outside: it is not counted at the right wall again.
TEST_F(DeckTest, GyratingParticleMovedIntoAFreedSlotKeepsItsCount) {
  std::string e = species_block({{2, "0 1 1 0 0"}, {4, "0.0 0.0 0.0 0.0 0.0 2"}});
  Sim& s = startup(make_deck({{1, "2 10 1e6 1e-10 0.01 1e-4 1.0 0.07 0.0"}},
                             e + species_block({{2, "0 1 1 0 0"}}, true)));
  ASSERT_GE(s.count_max[0], 3);
  clear(s);
  place(s, 0, 5.0, 0.0f);   // slot 0: inside, later beyond the left wall
  place(s, 0, 10.5, 0.5f);  // slot 1, the last: gyrating outside the right wall
  push_all(s);
  adjust(s);
  ASSERT_EQ(s.c_omt[0][1], 1);
  ASSERT_EQ(s.F_tempRHS[0], 1.0f);
  s.x[0][0] = -0.5;  // absorbed at the left wall: the gyrating particle fills its slot
  adjust(s);
  ASSERT_EQ(s.np[0], 1);
  EXPECT_EQ(s.x[0][0], 10.5);
  EXPECT_EQ(s.c_omt[0][0], 2);
  EXPECT_EQ(s.F_tempRHS[0], 1.0f);  // still counted once
  EXPECT_EQ(s.F_temp[0], 1.0f);     // the left-wall hit
}

TEST_F(DeckTest, FullDiagnosticsBinTheWallHits) {
  // 10 energy bins from 0 to 9 eV: 1 eV wide, the end bins half as wide
  std::string e = species_block({{2, "0 1 1 0 0"}, {7, "10 0.0 9.0 4 -1e6 1e6 0 0 0 0"}});
  Sim& s = startup(make_deck({{7, "1 0 0 0 20 0 0"}, {9, "0 1.0 1\n0.0 0.01"}},
                             e + species_block({{2, "0 1 1 0 0"}}, true)));
  clear(s);
  const float de = s.de[0];
  struct Hit {
    float f;       // energy in bins
    int b0, b1;    // bins that receive the weights
    float w0, w1;  // their weights
  };
  for (Hit h :
       {Hit{2.25f, 2, 3, 0.75f, 0.25f}, Hit{0.5f, 0, 1, 1.0f, 0.5f}, Hit{8.5f, 8, 9, 0.5f, 1.0f}}) {
    SCOPED_TRACE(h.f);
    for (fvec* f : {&s.fe[0], &s.feR[0]}) std::fill(f->begin(), f->end(), 0.0f);
    walld(s, 0, h.f * de, 1.0f, 0);
    walld(s, 0, h.f * de, 0.0f, 1);
    for (const fvec* f : {&s.fe[0], &s.feR[0]}) {
      EXPECT_NEAR((*f)[h.b0], h.w0, 1e-5);
      EXPECT_NEAR((*f)[h.b1], h.w1, 1e-5);
    }
  }
  std::fill(s.fe[0].begin(), s.fe[0].end(), 0.0f);
  walld(s, 0, 9.0f * de, 1.0f, 0);  // the last bin edge and beyond are not binned
  walld(s, 0, -0.5f * de, 1.0f, 0);
  for (float v : s.fe[0]) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(s.F_temp[0], 5.0f);
  EXPECT_EQ(s.F_tempRHS[0], 3.0f);
  // angles: normal incidence fills the first bin twice over; 60 degrees is bin 6 of 9
  std::fill(s.ftheta[0].begin(), s.ftheta[0].end(), 0.0f);
  walld(s, 0, 1.0f, 1.0f, 0);
  EXPECT_FLOAT_EQ(s.ftheta[0][0], 2.0f);
  walld(s, 0, 1.0f, 2.0f, 0);
  EXPECT_NEAR(s.ftheta[0][5] + s.ftheta[0][6] + s.ftheta[0][7], 1.0f, 1e-5);
  EXPECT_GT(s.ftheta[0][6], 0.99f);
  walld(s, 0, 1.0f, 1e30f, 0);  // grazing incidence stays inside the table
  EXPECT_GT(s.ftheta[0][9], 0.99f);
  walld(s, 0, 1.0f, 0.9999999f, 0);  // a secant rounded below 1 is normal incidence
  EXPECT_FLOAT_EQ(s.ftheta[0][0], 4.0f);

  // a particle inside the window counts into its energy and velocity distributions
  // (velocity bins of 5e5 m/s from -1e6 m/s; both energies below 1 eV)
  place(s, 0, 5.0, static_cast<float>(-0.25e6 / s.vscale));
  place(s, 0, 5.0, static_cast<float>(0.1e6 / s.vscale));
  push_all(s);
  adjust(s);
  EXPECT_EQ(s.fe_mid[0][0][0], 2.0f);
  EXPECT_EQ(s.f_vpar[0][0], (fvec{0, 1, 1, 0}));
}

TEST_F(DeckTest, InsertionIntoAFullSpeciesIsRefused) {
  std::string e = species_block({{2, "0 1 1 0 0"}});
  Sim& s = startup(
      make_deck({{2, "0.0 0.0 16 0 3 0.0 1"}}, e + species_block({{2, "0 1 1 0 0"}}, true)));
  clear(s);
  for (int i = 0; i < 3; i++) place(s, 2, 1.0 + i, 0.0f);  // the twin is full
  place(s, 0, -0.5, -0.5f);
  push_all(s);
  EXPECT_EQ(fatal_message([&] { adjust(s); }), "ADJUST: too many particles, species 2: 4 max=3\n");
  EXPECT_EQ(s.np[2], 3);
  EXPECT_EQ(fatal_message([&] { new_particle(s, 2); }),
            "ADJUST: too many particles, species 2: 4 max=3\n");
  EXPECT_EQ(new_particle(s, 1), 0);
  EXPECT_EQ(s.np[1], 1);
}

// Window membership at the window edges: both edges belong to the window, the first of two
// touching windows takes their common edge, and a cell that holds an edge is decided by the
// position.
TEST_F(DeckTest, WindowMembershipAtTheEdges) {
  Sim& s = startup(make_deck({{7, "1 0 0 0 20 0 0"}, {9, "0 1.0 2\n0.0025 0.004\n0.004 0.006"}}));
  clear(s);
  const double a0 = s.xs_mid[0], b0 = s.xf_mid[0], b1 = s.xf_mid[1];
  ASSERT_NEAR(a0, 2.5, 1e-5);
  ASSERT_NEAR(b1, 6.0, 1e-5);
  const double inf = 1e30;
  // window 0: its two edges and a point between; window 1: just above the common edge, inside,
  // its right edge; none: just outside both and two points far off
  for (double x : {a0, 3.7, b0, std::nextafter(b0, inf), 5.0, b1, std::nextafter(a0, -inf),
                   std::nextafter(b1, inf), 1.0, 8.5})
    place(s, 0, x, 0.0f);
  for (int& d : s.dinj) d = 1;
  adjust(s);
  auto total = [&](int w) {
    float n = 0;
    for (float v : s.f_vpar[0][w]) n += v;
    return n;
  };
  EXPECT_EQ(total(0), 3.0f);
  EXPECT_EQ(total(1), 3.0f);
}

// After a push, the window counts wait for the end of the sweeps and then go through the
// chunks of every species at once. They are the counts the sweep's own scan takes particle by
// particle (a sweep not preceded by a push), also where a sweep appends to a species: the
// reflected electrons and ions go to their twins, swept later, and the ions' secondaries to
// the electrons, swept before (the second window reaches the right wall, where they start).
TEST_F(DeckTest, WindowCountsAfterTheSweepsAreThoseOfTheScan) {
  const std::string ions =
      species_block({{8, "1 1 0 0.9 0.9 0.0 0.0"}, {9, "10.0 10.0 0 0 2.0 2.0"}}, true);
  const std::string deck = make_deck({{2, "0.0 0.0 16 0 100000 0.0 1"},
                                      {7, "1 0 0 0 20 0 0"},
                                      {9, "0 1.0 2\n0.0 0.00355\n0.00625 0.01"}},
                                     species_block() + ions);
  const int counts[2] = {3 * CHUNK + 77, 2 * CHUNK + 5};
  auto load = [&](Sim& s) {
    clear(s);
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> where(-0.4, 10.4);
    std::normal_distribution<float> v(0.0f, 1.0f);
    for (int sp = 0; sp < 2; sp++) {
      // thermal speeds of about 4 eV, and a few particles far above the energy bins
      const float u = std::sqrt(4.0f / s.Escale[sp]);
      for (int i = 0; i < counts[sp]; i++) {
        const float f = i % 97 == 0 ? 3.0f : 1.0f;
        place(s, sp, where(gen), f * u * v(gen), f * u * v(gen), f * u * v(gen));
      }
    }
    push_all(s);
    s.move_p(s);
  };
  Sim& listed = startup(deck);
  std::unique_ptr<Sim> keep = std::move(sim);
  Sim& scanned = startup(deck);
  load(listed);
  load(scanned);
  for (Sim::OutsideList& l : scanned.outside) l.n0 = -1;  // no notes: the sweep scans
  adjust(listed);
  adjust(scanned);
  for (int sp = 0; sp < 4; sp++) {
    SCOPED_TRACE(sp);
    ASSERT_EQ(listed.np[sp], scanned.np[sp]);
    EXPECT_EQ(listed.x[sp], scanned.x[sp]);
    EXPECT_EQ(listed.vx[sp], scanned.vx[sp]);
    float counted = 0;
    for (int w = 0; w < 2; w++) {
      EXPECT_EQ(listed.fe_mid[sp][w], scanned.fe_mid[sp][w]) << "window " << w;
      EXPECT_EQ(listed.f_vpar[sp][w], scanned.f_vpar[sp][w]) << "window " << w;
      for (float c : listed.f_vpar[sp][w]) counted += c;
    }
    EXPECT_GT(counted, sp < 2 ? 1000.0f : 5.0f);
  }
  // the sweeps did append: the twins were empty, and every electron that hit a wall left its
  // species (reflected into the twin, or absorbed), so the rest came from the ions
  EXPECT_GT(listed.np[2], 0);
  EXPECT_GT(listed.np[3], 0);
  const float hits = listed.F_temp[0] + listed.F_tempRHS[0];
  EXPECT_GT(static_cast<float>(listed.np[0]), static_cast<float>(counts[0]) - hits);
}

}  // namespace tesmo::testing
