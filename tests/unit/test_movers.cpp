// The movers: free streaming, sub-cycled field sums, exact interpolation, Boris gyration and
// the transverse kick, on species whose constants come from real species blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "base/chunks.h"
#include "deck_fixture.h"
#include "particles/mover.h"

namespace tesmo::testing {

TEST_F(DeckTest, FreeStreaming) {
  Sim& s = blocks(make_deck({{6, "0 0 0"}}, species_block({{1, "-1.6022e-19 9.109e-31 2 1 0"}}) +
                                                species_block({}, true)));
  ASSERT_EQ(s.move_p, move0);
  clear(s);
  place(s, 0, 3.0, 0.25f);
  place(s, 0, 20.0, -0.5f);  // outside the system: moves all the same
  s.dinj = {1, 1, 1, 1};
  move0(s);
  EXPECT_EQ(s.x[0][0], 3.5);
  EXPECT_EQ(s.x[0][1], 19.0);
  EXPECT_EQ(s.vx[0][0], 0.25f);
}

TEST_F(DeckTest, SubCycledSpeciesFeelsTheSummedField) {
  Sim& s = blocks(
      make_deck({}, species_block({{1, "-1.6022e-19 9.109e-31 3 1 0"}}) + species_block({}, true)));
  ASSERT_EQ(s.move_p, move1);
  // dt^2/dx q/m for electrons and protons in this deck (1e-10 s, 1 mm cells)
  EXPECT_FLOAT_EQ(s.fr_E[0], -1.75892e-6f);
  EXPECT_FLOAT_EQ(s.fr_E[1], 9.57910e-10f);
  clear(s);
  place(s, 0, 4.5, 0.0f);
  place(s, 1, 4.5, 0.0f);
  // a uniform field of 10 V/m times the step number: the electrons, pushed every third step,
  // take the field summed over their sub-cycle (10+20+30, then 40+50+60, then 70+80+90 V/m)
  const float pushes[] = {60, 150, 240};
  double x0 = 4.5;
  for (int step = 1; step <= 9; step++) {
    std::fill(s.e.begin(), s.e.end(), 10.0f * step);
    for (int isp = 0; isp < s.nsp; isp++) s.dinj[isp] = step % s.nstep[isp] == 0;
    const float vx0 = s.vx[0][0];
    move1(s);
    if (step % 3 == 0) {
      float v = 0;
      for (int k = 0; k < step / 3; k++) v += s.fr_E[0] * pushes[k];
      EXPECT_FLOAT_EQ(s.vx[0][0], v) << step;
      x0 += 3.0 * v;  // three steps' flight
      EXPECT_NEAR(s.x[0][0], x0, 1e-9) << step;
    } else {
      EXPECT_EQ(s.vx[0][0], vx0) << step;  // not pushed between its steps
      EXPECT_NEAR(s.x[0][0], x0, 1e-9) << step;
    }
  }
  // after nine steps both species have felt the same 450 V/m steps
  EXPECT_FLOAT_EQ(s.vx[0][0], 450 * -1.75892e-6f);
  EXPECT_FLOAT_EQ(s.vx[1][0], 450 * 9.57910e-10f);
}

TEST_F(DeckTest, LinearFieldIsInterpolatedExactly) {
  Sim& s = blocks(make_deck());
  clear(s);
  for (int j = 0; j <= 10; j++) s.e[j] = 100.0f * j + 50.0f;
  const double xs[] = {0.0, 0.25, 3.5, 7.875, 10.0, 10.5};
  for (double x : xs) place(s, 1, x, 0.0f);
  s.dinj = {0, 1, 0, 0};
  move1(s);
  for (int i = 0; i < 6; i++) {
    float expect = xs[i] > 10.0 ? 0.0f : s.fr_E[1] * static_cast<float>(100.0 * xs[i] + 50.0);
    EXPECT_NEAR(s.vx[1][i], expect, 1e-6f * std::fabs(expect)) << xs[i];
  }
}

// The pushes take four particles at a time; each lane gives, to the bit, what the push of a
// particle on its own gives (the field kick where -1 < x <= xnc, at the right wall from the
// node's copy one past the end, none elsewhere or at an undefined position; the rotation
// about B; the transverse kick, on its ramps and between them; the flight), and the particles
// left outside are noted for the boundary sweep in ascending order. Every position meets every
// lane.
TEST_F(DeckTest, PushOfFourAtOnceIsThePushOfEach) {
  struct Case {
    const char* name;
    std::map<int, std::string> groups;
    void (*mover)(Sim&);
  };
  const Case cases[] = {
      {"field", {}, move1},
      {"field and B", {{1, "2 10 1e6 1e-10 0.01 1e-4 1.0 0.5 30"}}, moveb},
      {"B alone", {{1, "2 10 1e6 1e-10 0.01 1e-4 1.0 0.5 30"}, {6, "0 0 0"}}, moveb0},
      {"field, B and E_y",
       {{1, "2 10 1e6 1e-10 0.01 1e-4 1.0 0.1 30"}, {6, "1 1000.0 0.0023"}},
       movebe},
  };
  const double inf = std::numeric_limits<double>::infinity();
  const float vs[] = {0.0f, -0.0f, 0.3f, -1e-3f, 2.5f, -0.75f, 1e-8f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sim& s = blocks(make_deck(c.groups));
    ASSERT_EQ(s.move_p, c.mover);
    const double nc = s.xnc;
    // (with E_y, its ramps end at x_E and begin at xnc - x_E)
    const double lo = s.x_E, hi = static_cast<double>(s.xnc - s.x_E);
    const double xs[] = {-2.0,         -1.0, -0.999,    -0.5, 0.0,        0.25,
                         3.5,          hi,   nc - 1e-9, nc,   nc + 1e-12, nc + 0.5,
                         std::nan(""), inf,  -inf,      1e30, lo,         7.123456789};
    for (int j = 0; j <= s.nc; j++) s.e[j] = 1e5f * std::sin(1.7f * static_cast<float>(j) + 0.3f);
    std::vector<double> x0;
    std::vector<float> v0[3];
    for (int rot = 0; rot < 4; rot++)  // block rot puts xs[k] into lane (k + rot) mod 4
      for (std::size_t k = 0; k < std::size(xs) + 1; k++) {
        x0.push_back(xs[k % std::size(xs)]);
        for (int d = 0; d < 3; d++) v0[d].push_back(vs[(k + 3 * rot + 2 * d) % std::size(vs)]);
      }
    s.dinj = {0, 1, 0, 0};
    clear(s);
    for (std::size_t i = 0; i < x0.size(); i++) place(s, 1, x0[i], v0[0][i], v0[1][i], v0[2][i]);
    c.mover(s);
    const std::vector<double> x1 = s.x[1];
    const fvec u1[3] = {s.vx[1], s.vy[1], s.vz[1]};
    std::vector<int> outside, noted;
    for (int i = 0; i < s.np[1]; i++)
      if (!(x1[i] >= 0 && x1[i] <= nc)) outside.push_back(i);
    const Sim::OutsideList& l = s.outside[1];
    for (std::size_t u = 0; u < l.count.size(); u++)
      for (int m = 0; m < l.count[u]; m++) noted.push_back(l.at[u * UNIT + m]);
    EXPECT_EQ(noted, outside);
    EXPECT_GT(outside.size(), 20u);
    for (std::size_t i = 0; i < x0.size(); i++) {
      clear(s);
      place(s, 1, x0[i], v0[0][i], v0[1][i], v0[2][i]);
      c.mover(s);
      const float* own[3] = {&s.vx[1][0], &s.vy[1][0], &s.vz[1][0]};
      for (int d = 0; d < 3; d++)
        EXPECT_EQ(std::memcmp(&u1[d][i], own[d], sizeof(float)), 0) << x0[i] << " " << d;
      if (std::isnan(s.x[1][0]))
        EXPECT_TRUE(std::isnan(x1[i]));
      else
        EXPECT_EQ(std::memcmp(&x1[i], &s.x[1][0], sizeof(double)), 0) << x0[i];
    }
  }
}

TEST_F(DeckTest, GyrationKeepsSpeedAndTurnsAtTheCyclotronFrequency) {
  // protons in 0.5 T at 30 degrees, no field solve: pure gyration; omega = qB/m =
  // 4.78955e7 rad/s, and dt = 2.04977058e-9 s makes 64 steps per turn
  Sim& s = blocks(make_deck({{1, "2 10 1e6 2.04977058e-9 0.01 1e-4 1.0 0.5 30"}, {6, "0 0 0"}}));
  ASSERT_EQ(s.move_p, moveb0);
  const int per_turn = 64;
  const double omega = 1.6022e-19 / 1.6726e-27 * 0.5;
  // the rotation constants of one step: the tangent of half the gyro-angle 2 pi/64, split
  // along B (cos 30, sin 30), and cos, sin of the whole angle
  const double t = std::tan(M_PI / per_turn), c = std::cos(2 * M_PI / per_turn),
               sn = std::sin(2 * M_PI / per_turn);
  EXPECT_NEAR(s.tx[1], std::cos(M_PI / 6) * t, 1e-6);
  EXPECT_NEAR(s.tz[1], 0.5 * t, 1e-6);
  EXPECT_NEAR(s.sx[1], std::cos(M_PI / 6) * sn, 1e-6);
  EXPECT_NEAR(s.sz[1], 0.5 * sn, 1e-6);
  EXPECT_NEAR(s.tkv[1], c, 1e-6);
  clear(s);
  place(s, 1, 5.0, 0.01f, 0.02f, -0.005f);
  const float along = 0.003f;
  place(s, 1, 5.0, along * s.cs, 0.0f, along * s.sn);  // along B: unchanged
  s.dinj = {0, 1, 0, 0};
  auto speed2 = [&](int i) {
    return s.vx[1][i] * s.vx[1][i] + s.vy[1][i] * s.vy[1][i] + s.vz[1][i] * s.vz[1][i];
  };
  const float v2 = speed2(0);
  // the perpendicular velocity turns in the plane spanned by y and the normal to B in x-z
  auto angle = [&] {
    double u = s.vx[1][0] * s.sn - s.vz[1][0] * s.cs;  // component normal to B in the x-z plane
    return std::atan2(static_cast<double>(s.vy[1][0]), u);
  };
  double total = 0, last = angle();
  const int turns = 1000;
  for (int step = 0; step < turns * per_turn; step++) {
    s.x[1][0] = 5.0;
    s.x[1][1] = 5.0;
    moveb0(s);
    double a = angle(), d = a - last;
    if (d > M_PI) d -= 2 * M_PI;
    if (d < -M_PI) d += 2 * M_PI;
    total += d;
    last = a;
  }
  EXPECT_NEAR(speed2(0) / v2, 1.0f, 1e-4);
  EXPECT_NEAR(std::fabs(total) / (omega * turns * per_turn * s.dt), 1.0, 1e-4);
  EXPECT_NEAR(std::fabs(total) / (2 * M_PI * turns), 1.0, 1e-4);  // a turn every 64 steps
  EXPECT_NEAR(s.vx[1][1], along * s.cs, 1e-7);
  EXPECT_NEAR(s.vy[1][1], 0.0f, 1e-7);
  EXPECT_NEAR(s.vz[1][1], along * s.sn, 1e-7);
}

// The rotation constants of the deck's 0.01 T field at 30 degrees, checked by what they do:
// over 400 steps an electron's perpendicular velocity turns by omega_e dt a step (omega_e =
// e B/m_e = 1.7588e9 rad/s) in the positive sense about B, a proton's by omega_p dt the other
// way, and the speed stays. Then, with the field solve, a uniform field along x raises the
// velocity along B by (q/m) E cos 30 dt every step: the two half pushes of fr_E make one.
TEST_F(DeckTest, MagnetisedConstantsTurnEachSpeciesAtItsCyclotronFrequency) {
  const char* general = "2 10 1e6 1e-10 0.01 1e-4 1.0 0.01 30";
  const double dt = 1e-10, B = 0.01, e = 1.6022e-19, me = 9.109e-31, mp = 1.6726e-27;
  Sim& s = blocks(make_deck({{1, general}, {6, "0 0 0"}}));
  ASSERT_EQ(s.move_p, moveb0);
  clear(s);
  place(s, 0, 5.0, 0.01f, 0.02f, -0.005f);
  place(s, 1, 5.0, 0.01f, 0.02f, -0.005f);
  s.dinj = {1, 1, 0, 0};
  // angle of the velocity in the plane normal to b = (cos psi, 0, sin psi), measured from
  // e1 = (sin psi, 0, -cos psi) towards e2 = y (e1, e2, b right-handed)
  auto angle = [&](int isp) {
    const double u = s.vx[isp][0] * s.sn - s.vz[isp][0] * s.cs;
    return std::atan2(static_cast<double>(s.vy[isp][0]), u);
  };
  auto speed = [&](int isp) { return std::hypot(s.vx[isp][0], s.vy[isp][0], s.vz[isp][0]); };
  const double v0 = speed(0);
  double turned[2] = {0, 0}, last[2] = {angle(0), angle(1)};
  const int steps = 400;
  for (int step = 0; step < steps; step++) {
    s.x[0][0] = s.x[1][0] = 5.0;
    moveb0(s);
    for (int isp = 0; isp < 2; isp++) {
      double d = angle(isp) - last[isp];
      if (d > M_PI) d -= 2 * M_PI;
      if (d < -M_PI) d += 2 * M_PI;
      turned[isp] += d;
      last[isp] = angle(isp);
    }
  }
  EXPECT_NEAR(turned[0] / (steps * e * B / me * dt), 1.0, 1e-4);   // electrons: +omega_e
  EXPECT_NEAR(turned[1] / (steps * e * B / mp * dt), -1.0, 1e-4);  // protons: -omega_p
  EXPECT_NEAR(speed(0) / v0, 1.0, 1e-5);

  Sim& f = blocks(make_deck({{1, general}}));
  ASSERT_EQ(f.move_p, moveb);
  clear(f);
  place(f, 0, 5.0, 0.0f);
  f.dinj = {1, 0, 0, 0};
  const float E = 100;  // [V/m]
  std::fill(f.e.begin(), f.e.end(), E);
  moveb(f);
  const double along = f.vx[0][0] * f.cs + f.vz[0][0] * f.sn;  // [cells per step]
  EXPECT_NEAR(along * f.vscale / (-e / me * E * std::cos(M_PI / 6) * dt), 1.0, 1e-5);
}

TEST_F(DeckTest, TransverseKickProfile) {
  Sim& s = blocks(make_deck({{1, "2 10 1e6 1e-10 0.01 1e-4 1.0 0.1 30"}, {6, "1 1000.0 0.002"}}));
  ASSERT_EQ(s.move_p, movebe);
  ASSERT_FLOAT_EQ(s.x_E, 2.0f);
  const float Ey = s.Ey[0];
  ASSERT_NE(Ey, 0.0f);
  EXPECT_EQ(transverse_kick(s, 0, 0.0), 0.0f);
  EXPECT_EQ(transverse_kick(s, 0, 10.0), 0.0f);
  EXPECT_FLOAT_EQ(transverse_kick(s, 0, 1.0), 0.5f * Ey);
  EXPECT_FLOAT_EQ(transverse_kick(s, 0, 9.5), 0.25f * Ey);
  for (double x : {2.5, 5.0, 7.5}) EXPECT_EQ(transverse_kick(s, 0, x), Ey) << x;
  // a proton at rest on the plateau, no E_x, little rotation in one step: two half kicks
  clear(s);
  place(s, 1, 5.0, 0.0f);
  s.dinj = {0, 1, 0, 0};
  movebe(s);
  EXPECT_NEAR(s.vy[1][0], 2 * s.Ey[1], 1e-3 * std::fabs(s.Ey[1]));
}

}  // namespace tesmo::testing
