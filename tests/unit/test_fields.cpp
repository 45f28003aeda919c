// Charge assignment, smoothing, the field solver with its four wall models, the drive
// waveform and the series R-L-C circuit against its analytic response.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "deck_fixture.h"
#include "fields/fields.h"

namespace tesmo::testing {

namespace {

// An empty system of nc cells with the permittivity of vacuum and the field solve on.
std::unique_ptr<Sim> empty_system(int nc, float length, float area, float dt) {
  auto s = std::make_unique<Sim>();
  s->nc = nc;
  s->ng = nc + 1;
  s->xnc = static_cast<float>(nc);
  s->length = length;
  s->area = area;
  s->dx = length / nc;
  s->dt = dt;
  s->epsilon = static_cast<float>(1.0f * 8.8542e-12);
  s->se = s->dx * s->dx / s->epsilon;
  s->field = 1;
  s->src = 'V';
  s->phi.assign(s->ng, 0.0f);
  s->rho.assign(s->ng, 0.0f);
  s->e.assign(s->ng, 0.0f);
  return s;
}

}  // namespace

TEST(Filters, ConstantArraysStayConstant) {
  for (auto filter : {One_2_One, One_2_One_d})
    for (int loops : {0, 1, 7}) {
      std::vector<float> a(9, 2.5f);
      filter(a.data(), 8, loops);
      for (float v : a) EXPECT_EQ(v, 2.5f);
    }
}

TEST(Filters, Spikes) {
  struct Case {
    void (*filter)(float*, int, int);
    int at;
    std::vector<float> out;
  } cases[] = {
      {One_2_One, 3, {0, 0, 0.125f, 0.75f, 0.125f, 0, 0}},
      {One_2_One_d, 3, {0, 0, 0.25f, 0.5f, 0.25f, 0, 0}},
      {One_2_One, 0, {0.75f, 0.125f, 0, 0, 0, 0, 0}},
      {One_2_One_d, 0, {0.5f, 0.25f, 0, 0, 0, 0, 0}},
      {One_2_One, 6, {0, 0, 0, 0, 0, 0.125f, 0.75f}},
      {One_2_One_d, 6, {0, 0, 0, 0, 0, 0.25f, 0.5f}},
  };
  for (const Case& c : cases) {
    std::vector<float> a(7, 0.0f);
    a[c.at] = 1;
    c.filter(a.data(), 6, 1);
    EXPECT_EQ(a, c.out) << c.at;
  }
  // passes never read their own output: two passes are the spike of the spike
  std::vector<float> a(7, 0.0f);
  a[3] = 1;
  One_2_One(a.data(), 6, 2);
  EXPECT_FLOAT_EQ(a[3], 0.75f * 0.75f + 2 * 0.125f * 0.125f);
  EXPECT_FLOAT_EQ(a[1], 0.125f * 0.125f);
}

TEST_F(DeckTest, NodeCountsAndChargeDensity) {
  Sim& s = startup(make_deck({{2, "1e-7 0.0 16 0 1000 0.0 0"}}));
  s.np = {3, 1, 0, 0};
  s.x[0][0] = 2.25;
  s.x[0][1] = 0.0;  // on a wall: not counted
  s.x[0][2] = 9.5;
  s.x[1][0] = 0.5;
  accum(s);
  EXPECT_EQ(s.srho[0],
            (fvec{0, 0, 0.75f, 0.25f, 0, 0, 0, 0, 0, 0.5f, 1.0f}));  // wall nodes doubled
  EXPECT_EQ(s.srho[1], (fvec{1.0f, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // one super-particle stands for 1e6 charges e over 1e-4 m^2 and a 1 mm cell: 1.6022e-6 C/m^3
  // at a node, over the background of 1e-7 C/m^3
  const double rho[] = {1.7022e-6, 9.011e-7, -1.10165e-6, -3.0055e-7, 1e-7,      1e-7,
                        1e-7,      1e-7,     1e-7,        -7.011e-7,  -1.5022e-6};
  for (int i = 0; i <= 10; i++) EXPECT_NEAR(s.rho[i], rho[i], 1e-6 * std::fabs(rho[i])) << i;
  // reflecting walls are mirrors: each wall node doubles its own count; only the periodic
  // seam shares the counts of its two end nodes
  for (int reflux : {2, 3}) {
    SCOPED_TRACE(reflux);
    Sim& p = startup(make_deck({{2, "0.0 0.0 16 0 1000 0.0 " + std::to_string(reflux)}}));
    p.np = {2, 0, 0, 0};
    p.x[0][0] = 0.5;
    p.x[0][1] = 9.75;
    accum(p);
    EXPECT_FLOAT_EQ(p.srho[0][0], reflux == 2 ? 2 * 0.5f : 0.5f + 0.75f);
    EXPECT_FLOAT_EQ(p.srho[0][10], reflux == 2 ? 2 * 0.75f : 0.5f + 0.75f);
  }
  Sim& r = startup(make_deck({{2, "0.0 0.0 16 0 1000 0.0 2"}}));
  r.np = {0, 0, 0, 0};
  accum(r);
  for (float v : r.rho) EXPECT_EQ(v, 0.0f);
}

TEST(FieldSolver, WallModels) {
  // no particles and no wall charge: nothing anywhere
  auto s = empty_system(10, 0.01f, 1e-4f, 1e-10f);
  incirq(*s);
  fields(*s);
  for (int i = 0; i <= 10; i++) {
    EXPECT_EQ(s->phi[i], 0.0f);
    EXPECT_EQ(s->e[i], 0.0f);
  }
  // open circuit with wall charge: a uniform field s/eps in the gap
  auto o = empty_system(10, 0.01f, 1e-4f, 1e-10f);
  incirq(*o);
  o->sigma = 3e-9f;
  o->backj = 2.0f;  // sigma + jp dt is the charge after the step
  fields(*o);
  const float sig = 3e-9f + 2.0f * 1e-10f;
  for (int i = 0; i <= 10; i++)
    EXPECT_NEAR(o->phi[i], (10 - i) * o->dx * sig / o->epsilon, 1e-5 * o->phi[0]) << i;
  EXPECT_NEAR(o->e[0], sig / o->epsilon, 1e-5 * o->e[0]);
  EXPECT_FLOAT_EQ(o->sigma, sig);
  EXPECT_FLOAT_EQ(o->oldsigma, 3e-9f);
  // ideal voltage source: a linear potential and a uniform field
  auto v = empty_system(10, 0.01f, 1e-4f, 1e-10f);
  v->extc = 1.0f;
  v->dcbias = 5.0f;
  incirq(*v);
  ASSERT_EQ(v->bcptr, bc3);
  fields(*v);
  for (int i = 0; i <= 10; i++) {
    EXPECT_NEAR(v->phi[i], 5.0f * (10 - i) / 10, 1e-5) << i;
    EXPECT_NEAR(v->e[i], 5.0f / (10 * v->dx), 1e-3) << i;
  }
}

TEST(FieldSolver, IdealSourceKeepsTheWallChargeBalance) {
  auto v = empty_system(16, 0.01f, 1e-4f, 1e-10f);
  v->extc = 1.0f;
  v->dcbias = 2.0f;
  v->acbias = 1.0f;
  v->w0 = 1e9f;
  v->backj = 0.5f;
  incirq(*v);
  for (int step = 0; step < 5; step++) {
    for (int i = 0; i <= 16; i++) v->rho[i] = 1e-6f * std::sin(0.3f * i + step);
    v->t += v->dt;
    fields(*v);
    EXPECT_NEAR(v->exti / v->area + v->jp, (v->sigma - v->oldsigma) / v->dt,
                1e-5 * std::fabs((v->sigma - v->oldsigma) / v->dt));
    EXPECT_FLOAT_EQ(v->phi[0], source(*v));
  }
}

TEST(FieldSolver, CircuitChoice) {
  struct Case {
    float extc, extl, extr;
    char src;
    BcFn bc;
    int nstrt, cappa;
  } cases[] = {
      {0.0f, 1e-6f, 10.0f, 'I', bc1, 0, 1},
      {1e-9f, 1e-6f, 10.0f, 'I', bc2, 0, 1},  // current source whatever L and R
      {1e-9f, 0.0f, 0.0f, 'i', bc2, 0, 1},
      {1.0f, 0.0f, 0.0f, 'V', bc3, 1, 0},
      {1e-12f, 0.0f, 0.0f, 'V', bc4, 0, 0},  // too small a capacitor for an ideal source
      {1.0f, 1e-6f, 0.0f, 'V', bc4, 0, 0},
  };
  for (const Case& c : cases) {
    auto s = empty_system(10, 0.01f, 1e-4f, 1e-10f);
    s->extc = c.extc;
    s->extl = c.extl;
    s->extr = c.extr;
    s->src = c.src;
    incirq(*s);
    EXPECT_EQ(s->bcptr, c.bc);
    EXPECT_EQ(s->nstrt, c.nstrt);
    EXPECT_EQ(s->cappa, c.cappa);
  }
}

// The series R-L-C coefficient g = 2.25 L/dt^2 + 1.5 R/dt + 1/C is formed in double, 1/C too:
// a float 1/C gives b0 = -3.18614149 for this capacitor, one unit in the last place off.
TEST(FieldSolver, SeriesCircuitCoefficientInDouble) {
  auto s = empty_system(10, 0.01f, 1e-4f, 1e-10f);
  s->extr = 1e-3f;
  s->extc = 1.93570984e-12f;
  incirq(*s);
  ASSERT_EQ(s->bcptr, bc4);
  EXPECT_EQ(s->b0, -3.18614173f);  // -(dx/(g area epsilon) + 1), worked out apart
}

TEST(FieldSolver, DriveWaveform) {
  auto s = empty_system(10, 0.01f, 1e-4f, 1e-10f);
  s->dcbias = 4.0f;
  s->ramp = 1e9f;
  s->acbias = 2.0f;
  s->w0 = 6.28e8f;
  s->theta0 = 0.5f;
  s->t = 3e-9;
  EXPECT_FLOAT_EQ(source(*s),
                  static_cast<float>(4.0 + 1e9f * 3e-9 + 2.0 * std::sin(6.28e8f * 3e-9 + 0.5f)));
  s->dcramped = 1;
  s->risetime = 4e-9f;
  EXPECT_FLOAT_EQ(source(*s), static_cast<float>(1e9f * 3e-9));  // the ramp up to the dc level
  s->ramp = 0;
  s->w0 = static_cast<float>(3.141592653589793 / 4e-9);
  s->t = 2e-9;
  EXPECT_NEAR(source(*s), 2.0f, 1e-5);  // half-cosine rise: half the level at half the time
  s->t = 4e-9;
  EXPECT_EQ(source(*s), 4.0f);
  s->t = 1.0;
  EXPECT_EQ(source(*s), 4.0f);
}

// An empty gap of 1 cm and 1e-2 m^2; its capacitance eps A / d in series with C.
std::unique_ptr<Sim> gap() { return empty_system(10, 0.01f, 1e-2f, 1.0f); }
double gap_capacitance(const Sim& s) { return static_cast<double>(s.epsilon) * s.area / s.length; }
double in_series(const Sim& s, double C) {
  const double Cg = gap_capacitance(s);
  return C * Cg / (C + Cg);
}

// The gap in series with R, L and C, driven by a dc step of V, at the time step dt.
void connect_rlc(Sim& s, double R, double L, double C, double V, double dt) {
  s.dt = static_cast<float>(dt);
  s.extc = static_cast<float>(C);
  s.extl = static_cast<float>(L);
  s.extr = static_cast<float>(R);
  s.dcbias = static_cast<float>(V);
  incirq(s);
}

TEST(FieldSolver, SeriesRlcChargesTheGapLikeTheAnalyticCircuit) {
  // a capacitor C in series with the gap capacitance Cg, an inductor and a resistor, driven by
  // a dc step: L Q'' + R Q' + Q/Ceff = V with 1/Ceff = 1/C + 1/Cg
  auto s = gap();
  const double V = 1.0, C = 1e-11, L = 1e-6;
  const double Cg = gap_capacitance(*s), Ceff = in_series(*s, C);
  const double w0 = 1 / std::sqrt(L * Ceff), alpha = w0 / 20;  // quality factor 10
  const double R = 2 * L * alpha, wd = std::sqrt(w0 * w0 - alpha * alpha);
  const double period = 2 * M_PI / wd;
  connect_rlc(*s, R, L, C, V, period / 400);
  ASSERT_EQ(s->bcptr, bc4);
  double qmax = 0, imax = 0, qerr = 0, ierr = 0;
  for (int n = 0; n <= 5 * 400; n++) {
    fields(*s);  // the step at t: the drive is on from the first solve
    // the history starts at rest one step before the first solve, which already feels the
    // drive: the discrete step stands between the two levels, half a step before t = 0
    const double t = s->t + 0.5 * s->dt;
    const double damp = std::exp(-alpha * t);
    const double q = V * Ceff * (1 - damp * (std::cos(wd * t) + alpha / wd * std::sin(wd * t)));
    // the circuit current is the charge difference of the last step: the mid-step current
    const double th = s->t;
    const double i = V / (L * wd) * std::exp(-alpha * th) * std::sin(wd * th);
    qmax = std::max(qmax, std::fabs(q));
    imax = std::max(imax, std::fabs(i));
    qerr = std::max(qerr, std::fabs(s->extq - q));
    ierr = std::max(ierr, std::fabs(s->exti - i));
    EXPECT_NEAR(s->sigma * s->area, s->extq,
                1e-4 * V * Ceff);  // the circuit charge sits on the wall
    s->t += s->dt;
  }
  std::printf("R-L-C: largest charge error %.2e, current error %.2e of the amplitude\n",
              qerr / qmax, ierr / imax);
  EXPECT_LT(qerr / qmax, 0.01) << qerr / qmax;
  EXPECT_LT(ierr / imax, 0.01) << ierr / imax;
  EXPECT_NEAR(s->phi[0], s->sigma * s->area / Cg, 1e-3 * std::fabs(s->phi[0]));
}

// An empty gap (Cg = eps A / d = 8.85 pF) in series with R = 10 Ohm, L = 1 uH, C = 100 pF rings
// at fd = 55.80 MHz and decays at alpha = R / 2L = 5e6 1/s after a dc step, also at a time step
// where omega0 dt is 0.0035, as in any plasma run with such an inductor: the L/dt^2 terms of
// the history are then about 1e16 and the sum must be formed in double.
TEST(FieldSolver, SeriesRlcRingsAtItsFrequencyAndDampingAtSmallTimeSteps) {
  for (double dt : {1e-10, 1e-11}) {
    SCOPED_TRACE(dt);
    auto s = gap();
    const double V = 1.0, C = 1e-10, L = 1e-6, R = 10;
    const double Ceff = in_series(*s, C);
    connect_rlc(*s, R, L, C, V, dt);
    const double alpha = R / (2 * L), w0 = 1 / std::sqrt(L * Ceff);
    const double wd = std::sqrt(w0 * w0 - alpha * alpha);
    ASSERT_NEAR(wd / (2 * M_PI), 55.80e6, 0.01e6);
    ASSERT_EQ(s->bcptr, bc4);
    // the times at which the charge crosses its final value, and the extremes between them
    std::vector<double> crossings, extremes;
    double previous = -V * Ceff, extreme = 0;
    const int steps = static_cast<int>(6 / alpha / dt);  // six damping times
    for (int n = 0; n <= steps; n++) {
      fields(*s);
      const double d = s->extq - V * Ceff;
      if (std::fabs(d) > std::fabs(extreme)) extreme = d;
      if ((d > 0) != (previous > 0)) {
        crossings.push_back(s->t - dt * d / (d - previous));
        if (crossings.size() > 1) extremes.push_back(std::fabs(extreme));
        extreme = 0;
      }
      previous = d;
      s->t += s->dt;
    }
    ASSERT_GT(crossings.size(), 40u);
    const size_t n = crossings.size() - 1;
    const double fd = 0.5 * n / (crossings[n] - crossings[0]);
    const double decay =
        std::log(extremes[1] / extremes[extremes.size() - 1]) / ((extremes.size() - 2) * M_PI / wd);
    std::printf("R-L-C at dt = %g s: fd = %.4f MHz, alpha = %.4g 1/s\n", dt, fd / 1e6, decay);
    EXPECT_NEAR(fd, wd / (2 * M_PI), 1e-3 * wd / (2 * M_PI));
    EXPECT_NEAR(decay, alpha, 0.02 * alpha);
    // settled after six damping times: within e^-6 of the amplitude
    EXPECT_LT(std::fabs(s->extq - V * Ceff), 0.01 * V * Ceff);
  }
}

// A closed box: a uniform, collisionless hydrogen plasma (electrons at 10 eV, protons at
// 0.1 eV, 1e16 m^-3) between two reflecting walls, 100 Debye lengths in 200 cells, omega_pe dt
// = 0.2, the field solved. Nothing enters or leaves, so the electrons keep their energy and
// stay isotropic: each reflecting wall is a mirror, its node gathering as much charge from the
// image side as from the plasma side.
TEST_F(DeckTest, AClosedBoxKeepsItsEnergy) {
  const std::string electrons = species_block({{2, "0.5e16 10.0 10.0 0.0 0.0"}});
  const std::string protons = species_block({{2, "0.5e16 0.1 0.1 0.0 0.0"}}, true);
  std::string path = write("box.inp", make_deck({{1, "2 200 1.88e6 3.55e-11 0.0235 1e-4 1 0 0"},
                                                 {2, "0.0 0.0 16 0 40000 0.0 2"},
                                                 {7, "0 0 0 0 100000 0 0"},
                                                 {8, "0 0 0 0 0.0 0.0117"}},
                                                electrons + protons));
  char* argv[] = {const_cast<char*>("tesmo1"), path.data()};
  prepare_run(*sim, 2, argv);
  Sim& s = *sim;
  // the electrons' mean square velocity along x and across [(cells per step)^2], twin included
  auto electron_spread = [&s] {
    double xx = 0, yy = 0, n = 0;
    for (int isp : {0, s.nsp / 2})
      for (int i = 0; i < s.np[isp]; i++) {
        xx += static_cast<double>(s.vx[isp][i]) * s.vx[isp][i];
        yy += static_cast<double>(s.vy[isp][i]) * s.vy[isp][i];
        n += 1;
      }
    return std::pair{xx / n, yy / n};
  };
  const auto [xx0, yy0] = electron_spread();
  const int particles = s.np[0] + s.np[1] + s.np[2] + s.np[3];
  for (int step = 1; step <= 4096; step++) ASSERT_FALSE(cycle_step(s));
  EXPECT_EQ(s.np[0] + s.np[1] + s.np[2] + s.np[3], particles);
  const auto [xx, yy] = electron_spread();
  std::printf("closed box after 4096 steps: electron <vx^2> x %.3f, <vy^2> x %.3f\n", xx / xx0,
              yy / yy0);
  EXPECT_NEAR(xx / xx0, 1.0, 0.04);
  EXPECT_NEAR(yy / yy0, 1.0, 0.04);
  EXPECT_NEAR(xx / yy, 1.0, 0.04);
}

TEST_F(DeckTest, PotentialFile) {
  Sim& s = derive(make_deck({{6, "2 0.0 0.0"}}));
  alsp(s);
  s.dargv5 = dir + "/run.pot";
  s.nsp = 0;
  EXPECT_EQ(fatal_message([&] { fields(s); }), "The file potential is missing!");
  write("run.pot", "1\n2\n3\n");
  s.solver.first = true;
  EXPECT_EQ(fatal_message([&] { fields(s); }),
            "The potential file " + dir +
                "/run.pot must hold 11 numbers; it ends or holds text at number 4");
  write("run.pot", "10 9 8 7 6 5 4 3 2 1 0\n");
  s.solver.first = true;
  fields(s);
  EXPECT_EQ(s.phi[3], 7.0f);
  EXPECT_FLOAT_EQ(s.e[5], 1.0f / s.dx);
  s.phi[3] = 0;  // later calls never read the file again
  fields(s);
  EXPECT_EQ(s.phi[3], 0.0f);
}

TEST_F(DeckTest, QuietStartLoad) {
  for (int n : {1, 2}) {
    std::string block = species_block({{2, std::to_string(n * 1e12) + " 1.0 1.0 0.0 0.0"}});
    Sim& s = startup(make_deck({}, block + species_block({{2, "0 1 1 0 0"}}, true)));
    ASSERT_EQ(s.np[0], n);
    EXPECT_EQ(s.np[1], 0);
    if (n == 1) {
      EXPECT_EQ(s.x[0][0], 5.0);
    }
    if (n == 2) {
      EXPECT_EQ(s.x[0][0], 2.5);
      EXPECT_EQ(s.x[2][1], 7.5);
    }
  }
  // a perturbation below xnc/(2 pi) keeps every particle inside and in order
  Sim& p = startup(make_deck({{4, "1.5 0 0 0 0 0 V"}}));
  ASSERT_EQ(p.np[0], 100);
  for (int i = 0; i < 100; i++) {
    EXPECT_GT(p.x[0][i], 0.0);
    EXPECT_LT(p.x[0][i], 10.0);
    if (i) {
      EXPECT_GT(p.x[0][i], p.x[0][i - 1]);
    }
  }
  EXPECT_NE(p.x[0][10], 10.0 / 100 * 10.5);
}

}  // namespace tesmo::testing

// ---------- periodic systems ----------

namespace tesmo::testing {

namespace {

// Kinetic plus field energy of the system [eV].
double total_energy(const Sim& s) {
  double kinetic = 0;
  for (int isp = 0; isp < s.nsp; isp++) {
    double v2 = 0;
    for (int i = 0; i < s.np[isp]; i++)
      v2 += static_cast<double>(s.vx[isp][i]) * s.vx[isp][i] +
            static_cast<double>(s.vy[isp][i]) * s.vy[isp][i] +
            static_cast<double>(s.vz[isp][i]) * s.vz[isp][i];
    kinetic += v2 * s.Escale[isp] * s.nc2p / s.wt[isp];
  }
  double e2 = 0;  // nodes 0 .. nc-1: node nc is node 0 again
  for (int i = 0; i < s.nc; i++) e2 += static_cast<double>(s.e[i]) * s.e[i];
  return kinetic + 0.5 * s.epsilon * e2 * s.dx * s.area / 1.6022e-19;
}

}  // namespace

// Particles jumping across the seam of a periodic system must not change its field: with the
// wall model of a floating wall, each crossing moved the dipole moment and with it the uniform
// field, and the plasma heated by a quarter within 5000 steps.
TEST_F(DeckTest, PeriodicPlasmaKeepsItsEnergy) {
  std::string path = write("periodic.inp", periodic_plasma_deck(5000));
  char* argv[] = {const_cast<char*>("tesmo1"), path.data()};
  prepare_run(*sim, 2, argv);
  Sim& s = *sim;
  ASSERT_EQ(s.reflux, 3);
  ASSERT_EQ(s.np[0] + s.np[1], 10000);
  const double E0 = total_energy(s);
  double worst = 0;
  int unperiodic = 0;  // solves whose potential or field differ at the two ends
  int crossings = 0;   // sign changes of the field at a quarter wavelength, first 3000 steps
  float last = s.e[16];
  for (int step = 1; step <= 15000; step++) {
    ASSERT_FALSE(cycle_step(s));
    if (s.phi[0] != s.phi[s.nc] || s.e[0] != s.e[s.nc]) unperiodic++;
    if (step % 50 == 0) worst = std::max(worst, std::fabs(total_energy(s) / E0 - 1));
    if (step <= 3000 && (s.e[16] > 0) != (last > 0)) crossings++;
    if (step <= 3000) last = s.e[16];
  }
  EXPECT_EQ(unperiodic, 0);
  EXPECT_LT(worst, 0.02);
  // the plasma wave oscillates at the warm-plasma root of k lambda_D = 0.2, 1.064 omega_pe
  // (Bohm-Gross gives 1.058), which the leapfrog step, sin(omega dt/2) = 1.064 omega_pe dt/2,
  // raises to 1.066 omega_pe; the count resolves 0.005 omega_pe
  const double omega = M_PI * crossings / (3000 * 0.2);  // in units of omega_pe
  EXPECT_NEAR(omega, 1.066, 0.03);
  EXPECT_EQ(s.np[0] + s.np[1], 10000);  // nothing leaves a periodic system
  EXPECT_EQ(s.sigma, 0.0f);             // and no wall collects charge
}

// The periodic potential does not depend on where the seam is: shifting every particle by a
// whole number of cells shifts the field by as many nodes, and the potential as well, up to
// its reference at node 0.
TEST_F(DeckTest, PeriodicPotentialMovesWithTheParticles) {
  std::string path = write("periodic.inp", periodic_plasma_deck(2000));
  char* argv[] = {const_cast<char*>("tesmo1"), path.data()};
  prepare_run(*sim, 2, argv);
  Sim& s = *sim;
  // a lumpy electron distribution, neutralised exactly by the background
  Mt19937 rng;
  init_genrand(rng, 7);
  for (int isp = 0; isp < s.nsp; isp++)
    for (int i = 0; i < s.np[isp]; i++)
      s.x[isp][i] = std::fmod(std::pow(frand_of(genrand_int32(rng)), 2.0) * 64 + 10, 64.0);
  s.rhoback = 0;
  accum(s);
  double mean = 0;
  for (int j = 0; j < s.nc; j++) mean += s.rho[j];
  s.rhoback = static_cast<float>(-mean / s.nc);
  accum(s);
  fields(s);
  const fvec phi = s.phi, e = s.e;
  float emax = 0;
  for (float v : e) emax = std::max(emax, std::fabs(v));
  ASSERT_GT(emax, 0.0f);
  EXPECT_EQ(phi[0], phi[s.nc]);
  EXPECT_EQ(e[0], e[s.nc]);
  const int k = 13;
  for (int isp = 0; isp < s.nsp; isp++)
    for (int i = 0; i < s.np[isp]; i++) s.x[isp][i] = std::fmod(s.x[isp][i] + k, 64.0);
  accum(s);
  fields(s);
  for (int j = 0; j < s.nc; j++) {
    const int js = (j + k) % s.nc;
    EXPECT_NEAR(s.e[js], e[j], 1e-3 * emax) << j;
    EXPECT_NEAR(s.phi[js] - s.phi[k], phi[j], 1e-3 * emax * s.nc * s.dx) << j;
  }
}

}  // namespace tesmo::testing
