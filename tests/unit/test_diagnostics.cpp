// Diagnostics: node moments, window averages, wall-flux averages, long histories with their
// compression, the transforms and spectra, and a plasma oscillation seen in the spectrum.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

#include "base/chunks.h"
#include "deck_fixture.h"
#include "diagnostics/diagnostics.h"
#include "fields/fields.h"

namespace tesmo::testing {

namespace {

// Full diagnostics with the anisotropy, probes at nodes 0 and 5 of the 10-cell system.
std::string full_deck(const std::map<int, std::string>& over = {}) {
  std::map<int, std::string> g = {
      {2, "0.0 0.0 16 0 200000 0.0 0"}, {7, "1 0 0 0 20 0 0"}, {8, "0 0 0 1 0.0 0.005"}};
  for (const auto& [k, v] : over) g[k] = v;
  return make_deck(g);
}

// A normal deviate from the test's own stream.
double gauss(Mt19937& g) {
  const double u1 = (genrand_int32(g) + 1.0) / 4294967297.0;
  const double u2 = genrand_int32(g) / 4294967296.0;
  return std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * u2);
}

}  // namespace

// ---------- node moments ----------

// Two electrons in cell 2, at quarter and three-quarter cell, moving along x: every moment
// follows by hand from the linear weights.
TEST_F(DeckTest, MomentsOfTwoParticlesByHand) {
  // node 2 holds weights 0.75 and 0.25, node 3 0.25 and 0.75: mean vx 0.2 and 0; the thermal
  // velocities are +-0.15 at both nodes
  const double d2 = 0.0225;
  const double qh2 = 0.15 * d2 * 0.75 - 0.15 * d2 * 0.25;
  const double qt2 = 0.027 * 0.75 - 0.001 * 0.25;
  struct Case {
    const char* name;
    std::string deck;
    int qtp;
  };
  const Case cases[] = {
      {"full diagnostics with the anisotropy", full_deck(), 1},
      {"full diagnostics", full_deck({{8, "0 0 0 0 0.0 0.005"}}), 2},
      {"movie", make_deck({{8, "5 10 0 0 0.0 0.005"}}), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sim& s = startup(c.deck);
    ASSERT_EQ(s.qtp, c.qtp);
    clear(s);
    place(s, 0, 2.25, 0.3f);
    place(s, 0, 2.75, -0.1f);
    avq(s, 0, s.qtp);
    const float Ts = s.Tscale[0], Qs = s.Qscale[0];
    EXPECT_FLOAT_EQ(s.srho[0][2], 1.0f);
    for (int j : {2, 3}) EXPECT_NEAR(s.Tx[0][j], Ts * d2, 1e-5 * Ts * d2) << j;
    EXPECT_NEAR(s.Qh[0][2], Qs * qh2, 1e-5 * std::fabs(Qs * qh2));
    EXPECT_NEAR(s.Qtot[0][2], Qs * qt2, 1e-5 * std::fabs(Qs * qt2));
    if (c.qtp == 3) {
      EXPECT_NEAR(s.Vpar[0][2], s.vscale * 0.2f, 1e-5 * s.vscale);  // flow in m/s
      EXPECT_NEAR(s.Vxef[2], 0.2f, 1e-7);
    } else {
      EXPECT_NEAR(s.Vx[0][2], 0.2f, 1e-7);
      EXPECT_NEAR(s.Vx[0][3], 0.0f, 1e-7);
      EXPECT_EQ(s.Vpar[0][2], 0.0f);  // no field, no flow along it
    }
    if (c.qtp == 1) {
      EXPECT_NEAR(s.T_dif[0][2], 2 * s.Escale[0] * d2, 1e-5 * s.Escale[0]);
    }
    // an empty node has every moment 0
    for (int j : {0, 5, 10}) {
      EXPECT_EQ(s.Tx[0][j], 0.0f) << j;
      EXPECT_EQ(s.Qh[0][j], 0.0f) << j;
    }
    // the multi-step ionization set gives the temperature alone
    if (c.qtp == 3) {
      s.Qh[0][2] = 7;
      s.Tx[0][2] = 0;
      avq(s, 0, 4);
      EXPECT_NEAR(s.Tx[0][2], Ts * d2, 1e-5 * Ts * d2);
      EXPECT_EQ(s.Qh[0][2], 7.0f);
    }
  }
}

// A drifting Maxwellian of 5 eV: 10^5 electrons over 10 cells, some 15 000 effective particles
// per node, so the temperature scatters by 0.7 % and the anisotropy by 1.4 % of T; the bounds
// are six standard deviations.
TEST_F(DeckTest, DriftingMaxwellianGivesItsTemperature) {
  Sim& s = startup(full_deck());
  ASSERT_EQ(s.qtp, 1);
  const double T = 5.0;
  const double vt = std::sqrt(T * 1.6022e-19 / 9.109e-31) / s.vscale;  // cells per step
  const double drift = 0.05;
  Mt19937 g;
  init_genrand(g, 11);
  clear(s);
  for (int i = 0; i < 100000; i++) {
    const double x = 10.0 * (i + 0.5) / 100000;
    place(s, 0, x, static_cast<float>(drift + vt * gauss(g)), static_cast<float>(vt * gauss(g)),
          static_cast<float>(vt * gauss(g)));
  }
  place(s, 0, 0.0, 100.0f);  // on the wall: in no moment
  avq(s, 0, 1);
  for (int j = 0; j <= s.nc; j++) {
    EXPECT_NEAR(s.Tx[0][j], T, 0.04 * T) << j;
    EXPECT_NEAR(s.T_dif[0][j], 0.0, 0.08 * T) << j;
    EXPECT_NEAR(s.Vx[0][j], drift, 0.007) << j;
  }
  // the wall nodes see half a cell and are doubled: every node holds 10^4 particles
  for (int j = 0; j <= s.nc; j++) EXPECT_NEAR(s.srho[0][j], 10000.0f, 1.0f) << j;
}

// With both walls reflecting or periodic, the wall nodes hold the sum of both; the moments are
// taken before that rule.
TEST_F(DeckTest, MomentsBesideReflectingWalls) {
  for (int reflux : {2, 3}) {
    SCOPED_TRACE(reflux);
    Sim& s = startup(full_deck({{2, "0.0 0.0 16 0 1000 0.0 " + std::to_string(reflux)}}));
    clear(s);
    place(s, 0, 0.5, 0.1f);
    place(s, 0, 9.75, -0.2f);
    avq(s, 0, 1);
    // a reflecting wall's node doubles its own count, the periodic seam shares both
    EXPECT_FLOAT_EQ(s.srho[0][0], reflux == 2 ? 2 * 0.5f : 0.5f + 0.75f);
    EXPECT_FLOAT_EQ(s.srho[0][10], reflux == 2 ? 2 * 0.75f : 0.5f + 0.75f);
    EXPECT_FLOAT_EQ(s.Vx[0][0], 0.1f);
    EXPECT_FLOAT_EQ(s.Vx[0][10], -0.2f);
  }
}

// Each moment is smoothed with the 1-6-1 filter; the density of a periodic system with 1-2-1.
TEST_F(DeckTest, MomentSmoothing) {
  Sim& s = startup(full_deck({{2, "0.0 0.0 16 1 1000 0.0 3"}}));
  clear(s);
  place(s, 0, 4.5, 0.3f);
  place(s, 0, 4.5, -0.1f);
  place(s, 0, 5.2, 0.2f, 0.1f);
  s.nsmoothing = 0;
  avq(s, 0, 1);
  const fmat raw = {s.srho[0], s.Vx[0], s.Tx[0], s.Qh[0], s.Qtot[0], s.T_dif[0]};
  s.nsmoothing = 1;
  accum(s);
  const fmat got = {s.srho[0], s.Vx[0], s.Tx[0], s.Qh[0], s.Qtot[0], s.T_dif[0]};
  for (size_t k = 0; k < raw.size(); k++) {
    fvec want = raw[k];
    if (k == 0)
      One_2_One_d(want.data(), s.nc, 1);
    else
      One_2_One(want.data(), s.nc, 1);
    EXPECT_EQ(got[k], want) << k;
  }
}

// The node counts of every species at once are those of each species on its own, to the bit:
// species of several chunks and a partial one, of one chunk and of none, with particles on
// and beyond the walls that are not counted.
TEST_F(DeckTest, NodeCountsOfAllSpeciesAtOnceAreEachSpeciesOwn) {
  Sim& s = startup(make_deck({{2, "0.0 0.0 16 0 60000 0.0 0"}}));
  ASSERT_EQ(s.qtp, 0);
  Mt19937 g;
  init_genrand(g, 7);
  for (const int n1 : {0, 5000, 4 * CHUNK + 1}) {
    SCOPED_TRACE(n1);
    clear(s);
    const int sizes[2] = {4 * CHUNK + 123, n1};
    for (int isp = 0; isp < 2; isp++)
      for (int i = 0; i < sizes[isp]; i++) {
        const double x =
            i % 97 == 0 ? (i % 3) * 0.5 * s.xnc : 1.1 * s.xnc * frand_of(genrand_int32(g));
        place(s, isp, x, 0.0f);
      }
    std::vector<fvec> own;
    for (int isp = 0; isp < 2; isp++) {
      avq(s, isp, 0);
      own.push_back(s.srho[isp]);
      std::fill(s.srho[isp].begin(), s.srho[isp].end(), -1.0f);
    }
    avq_all(s, 0);
    for (int isp = 0; isp < 2; isp++)
      for (int j = 0; j <= s.nc; j++)
        ASSERT_EQ(std::memcmp(&s.srho[isp][j], &own[isp][j], sizeof(float)), 0) << isp << " " << j;
    EXPECT_GT(own[0][3], 0.0f);
  }
}

// The probe temperatures: from the node temperature with moments, from the particles in the
// probe cell without.
TEST_F(DeckTest, ProbeTemperatures) {
  Sim& s = startup(make_deck({{8, "0 0 1 0 0.0025 0.005"}}));  // wall energy fluxes on
  ASSERT_EQ(s.qtp, 0);
  ASSERT_EQ(s.potpos[0], 2);
  clear(s);
  place(s, 0, 2.25, 0.3f);
  place(s, 0, 2.75, -0.1f);
  place(s, 0, 7.5, 0.5f);  // in no probe cell
  s.Tlhs_temp[0] = s.Trhs_temp[0] = 0;
  avq(s, 0, 0);
  // mean 0.1, thermal velocities +-0.2
  EXPECT_NEAR(s.Tlhs_temp[0], s.Tscale[0] * 0.04f, 1e-6 * s.Tscale[0]);
  EXPECT_EQ(s.Trhs_temp[0], 0.0f);  // an empty probe cell adds nothing

  Sim& f = startup(full_deck({{8, "0 0 0 1 0.0025 0.005"}}));
  clear(f);
  place(f, 0, 2.25, 0.3f);
  place(f, 0, 2.75, -0.1f);
  f.Tlhs_temp[0] = 1;
  avq(f, 0, 1);
  EXPECT_EQ(f.Tlhs_temp[0], 1 + f.Tx[0][2]);
}

// ---------- averages ----------

// The profile averages: the first window covers calls 1 to nfft and is published on the next
// call, which starts the second window.
TEST_F(DeckTest, ProfileAveragesOverWindowsOfNfftCalls) {
  Sim& s = startup(full_deck({{2, "0.0 0.0 4 0 1000 0.0 0"}, {9, "0 1.0 1\n0.0 0.005"}}));
  ASSERT_EQ(s.nfft, 4);
  int nrf = 0;
  for (int call = 1; call <= 9; call++) {
    s.srho[1][3] = static_cast<float>(call);
    s.Tx[0][0] = 2.0f * call;
    s.T_dif[0][1] = -1.0f * call;
    s.phi[4] = 10.0f * call;
    s.fe_mid[0][0][2] = static_cast<float>(call);
    avt(s, &nrf);
    if (call <= 4) {
      EXPECT_EQ(s.srho_ave_show[1][3], 0.0f) << call;
    }
    if (call == 5) {
      EXPECT_EQ(s.srho_ave_show[1][3], 2.5f);  // calls 1 to 4
      EXPECT_EQ(s.Tx_ave_show[0][0], 5.0f);
      EXPECT_EQ(s.T_dif_ave_show[0][1], -2.5f);
      EXPECT_EQ(s.phi_ave_show[4], 25.0f);
      EXPECT_EQ(s.fe_mid_show[0][0][2], 2.5f);
      EXPECT_EQ(s.srho_ave[1][3], 5.0f);
    }
  }
  EXPECT_EQ(s.srho_ave_show[1][3], 6.5f);  // calls 5 to 8
  EXPECT_EQ(nrf, 1);
}

// The wall values: sums over nfft1 steps, published at the end of each window and kept until
// the next; the call before the first step starts them.
TEST_F(DeckTest, WallAveragesOverNfft1Steps) {
  for (int nfft1 : {10, 1}) {
    SCOPED_TRACE(nfft1);
    Sim& s = startup(full_deck({{3, std::to_string(nfft1) + " 64"}}));
    const int p = s.potpos[0];
    s.tstep = 0;
    s.phi[p] = -3;
    s.Tlhs_temp[1] = 4;  // from the start-up moments
    avt1(s);
    EXPECT_EQ(s.phi_av0, -3.0f);
    EXPECT_EQ(s.Tlhs[1], 4.0f);
    EXPECT_EQ(s.Tlhs_temp[1], 0.0f);
    for (int step = 1; step <= 10; step++) {
      s.tstep = step;
      s.phi[p] = static_cast<float>(step);
      s.F_temp[0] += 2;  // two particles reach the left wall every step
      s.Tlhs_temp[0] += 3.0f * step;
      avt1(s);
      if (nfft1 == 1) {
        EXPECT_EQ(s.phi_av0, static_cast<float>(step));
        EXPECT_EQ(s.FLHS[0], s.Fscale[0] * 2);
        EXPECT_EQ(s.Tlhs[0], 3.0f * step);
      } else if (step < 10) {
        EXPECT_EQ(s.phi_av0, -3.0f) << step;
        EXPECT_EQ(s.FLHS[0], 0.0f) << step;
      }
    }
    if (nfft1 == 10) {
      EXPECT_EQ(s.phi_av0, 5.5f);  // mean over steps 1 to 10
      EXPECT_EQ(s.FLHS[0], s.Fscale[0] * 20);
      EXPECT_EQ(s.Tlhs[0], 16.5f);
    }
    EXPECT_EQ(s.F_temp[0], 0.0f);
  }
}

// A fast run samples the wall fluxes without spectra and leaves the energy values alone.
TEST_F(DeckTest, FastRunAveragesTheFluxesOnly) {
  Sim& s = startup(make_deck({{8, "0 0 1 0 0.0 0.005"}}));
  ASSERT_EQ(s.nfft, 0);
  s.tstep = 0;
  avt2(s);
  s.tstep = 10;
  s.F_tempRHS[1] = 5;
  s.Eflhs_temp[0] = 8;
  avt2(s);
  EXPECT_EQ(s.FRHS[1], s.Fscale[1] * 5);
  EXPECT_EQ(s.Eflhs[0], s.Qwscale[0] * 8);
  Sim& n = startup(make_deck());  // no energy fluxes: none stored
  n.tstep = 0;
  avt2(n);
  n.tstep = 10;
  n.F_temp[0] = 1;
  avt2(n);
  EXPECT_TRUE(n.Eflhs.empty());
  EXPECT_EQ(n.FLHS[0], n.Fscale[0]);
}

// ---------- long histories ----------

namespace {

// Calls the diagnostics step for steps first .. last with t = step.
void steps(Sim& s, int first, int last) {
  for (int k = first; k <= last; k++) {
    s.tstep = k;
    s.t = k;
    history(s);
  }
}

fvec samples(const Sim& s) { return fvec(s.t_array.begin(), s.t_array.begin() + s.hist_hi); }

}  // namespace

TEST_F(DeckTest, HistoriesCompressByFour) {
  Sim& s = startup(full_deck({{3, "10 8"}}));
  ASSERT_EQ(s.HISTMAX, 8);
  steps(s, 0, 7);
  EXPECT_EQ(samples(s), (fvec{0, 1, 2, 3, 4, 5, 6, 7}));
  steps(s, 8, 8);  // full: samples 0 and 4 stay, step 8 follows at index 2
  EXPECT_EQ(samples(s), (fvec{0, 4, 8}));
  EXPECT_EQ(s.interval, 4);
  steps(s, 9, 31);
  EXPECT_EQ(samples(s), (fvec{0, 4, 8, 12, 16, 20, 24, 28}));
  steps(s, 32, 32);
  EXPECT_EQ(samples(s), (fvec{0, 16, 32}));
  EXPECT_EQ(s.interval, 16);

  // below four samples the compression keeps none: the next sample overwrites index 0
  Sim& r = startup(full_deck({{3, "10 2"}}));
  steps(r, 0, 1);
  EXPECT_EQ(samples(r), (fvec{0, 1}));
  steps(r, 2, 2);
  EXPECT_EQ(samples(r), (fvec{2}));
  EXPECT_EQ(r.interval, 4);
  steps(r, 3, 6);
  EXPECT_EQ(samples(r), (fvec{2, 6}));
  steps(r, 7, 10);
  EXPECT_EQ(samples(r), (fvec{10}));
  // the interval stops growing where it would leave the integers
  r.interval = INT_MAX / 2;
  newhist(r);
  EXPECT_EQ(r.interval, INT_MAX);
}

// Every history moves with the time axis in a compression.
TEST_F(DeckTest, CompressionMovesEveryHistory) {
  Sim& s = startup(full_deck({{3, "10 8"}}));
  for (int k = 0; k <= 8; k++) {
    s.tstep = k;
    s.t = k;
    s.np[1] = 100 + k;
    s.exti = 0.5f * k;
    history(s);
  }
  EXPECT_EQ(s.np_hist[1][1], 104.0f);
  EXPECT_EQ(s.np_hist[1][2], 108.0f);
  EXPECT_EQ(s.com_cur_hist[1], 2.0f);
  EXPECT_EQ(s.com_cur_hist[2], 4.0f);
}

// The wall charge history is cumulative: a constant current adds j dt interval per sample.
TEST_F(DeckTest, WallChargeHistoryIsCumulative) {
  Sim& s = startup(full_deck({{3, "10 8"}}));
  const float j = 3.0f;
  for (int k = 0; k <= 40; k++) {
    s.tstep = k;
    s.t = k;
    s.jwall[0] = j;
    history(s);
  }
  // samples at steps 0, 16, 32; the charge counts every step up to the sample
  ASSERT_EQ(s.hist_hi, 3);
  for (int h = 0; h < 3; h++) {
    const double want = (16.0 * h + 1) * j * s.dt;
    EXPECT_NEAR(s.jwall_hist[0][h], want, 1e-5 * want) << h;
  }
}

// Kinetic energy per particle [eV], 0 for an empty species.
TEST_F(DeckTest, KineticEnergySamples) {
  Sim& s = startup(full_deck());
  clear(s);
  place(s, 0, 3.5, 0.1f, 0.2f, -0.2f);
  place(s, 0, 4.5, 0.1f, 0.0f, 0.0f);
  s.hist_hi = 0;
  fvec jt(s.nsp, 0.0f);
  chist(s, jt.data());
  EXPECT_NEAR(s.kes_hist[0][0], s.Escale[0] * 0.05f, 1e-6 * s.Escale[0]);
  EXPECT_EQ(s.kes_hist[1][0], 0.0f);
  EXPECT_FALSE(std::isnan(s.kes_hist[3][0]));
}

// ---------- transforms and spectra ----------

namespace {

// Directly summed transform sum_j h_j exp(sign 2 pi i j k / N) of complex data, in double.
std::vector<std::complex<double>> dft(const std::vector<std::complex<double>>& h, int sign) {
  const size_t N = h.size();
  std::vector<std::complex<double>> F(N);
  for (size_t k = 0; k < N; k++)
    for (size_t j = 0; j < N; j++)
      F[k] += h[j] * std::polar(1.0, sign * 2 * M_PI * static_cast<double>(j * k % N) / N);
  return F;
}

fvec random_samples(int n, std::uint32_t seed) {
  Mt19937 g;
  init_genrand(g, seed);
  fvec h(n);
  for (float& v : h) v = 2 * frand_of(genrand_int32(g)) - 1;
  return h;
}

}  // namespace

TEST(Transforms, ComplexTransformAgainstTheSum) {
  const int nn = 256;
  const fvec raw = random_samples(2 * nn, 3);
  std::vector<std::complex<double>> h(nn);
  for (int j = 0; j < nn; j++) h[j] = {raw[2 * j], raw[2 * j + 1]};
  for (int sign : {1, -1}) {
    fvec d = raw;
    four1(d.data(), nn, sign);
    const auto F = dft(h, sign);
    double scale = 0;
    for (const auto& v : F) scale = std::max(scale, std::abs(v));
    for (int k = 0; k < nn; k++) {
      EXPECT_NEAR(d[2 * k], F[k].real(), 1e-5 * scale) << sign << " " << k;
      EXPECT_NEAR(d[2 * k + 1], F[k].imag(), 1e-5 * scale) << sign << " " << k;
    }
  }
}

// The packed real transform of 1024 random samples against the directly summed transform:
// zero frequency, Nyquist, then real and imaginary parts of bins 1 .. 511.
TEST(Transforms, RealTransformAgainstTheSum) {
  const int N = 1024;
  const fvec raw = random_samples(N, 5);
  std::vector<std::complex<double>> h(raw.begin(), raw.end());
  const auto F = dft(h, 1);
  fvec d = raw;
  realft(d.data(), N / 2, 1);
  double scale = 0;
  for (const auto& v : F) scale = std::max(scale, std::abs(v));
  EXPECT_NEAR(d[0], F[0].real(), 1e-5 * scale);
  EXPECT_NEAR(d[1], F[N / 2].real(), 1e-5 * scale);
  for (int k = 1; k < N / 2; k++) {
    EXPECT_NEAR(d[2 * k], F[k].real(), 1e-5 * scale) << k;
    EXPECT_NEAR(d[2 * k + 1], F[k].imag(), 1e-5 * scale) << k;
  }
  // the inverse gives back n times the samples
  realft(d.data(), N / 2, -1);
  for (int j = 0; j < N; j++) EXPECT_NEAR(d[j], raw[j] * (N / 2), 1e-5 * N) << j;
}

// Short series of one and two samples: nothing to split, no access beyond them.
TEST(Transforms, ShortestSeries) {
  fvec one = {2.5f};
  realft(one.data(), 0, 1);
  EXPECT_EQ(one[0], 2.5f);
  fvec two = {3.0f, 1.0f};
  realft(two.data(), 1, 1);
  EXPECT_EQ(two, (fvec{4.0f, 2.0f}));
}

TEST(Spectra, AmplitudesAndPhases) {
  Sim s;
  s.nfft = 64;
  s.freq_hi = 32;
  s.cur_hist.assign(64, 0.0f);
  s.phi_hist.assign(2, fvec(64, 0.0f));
  for (fvec* a : {&s.cur_fft, &s.phi_fft, &s.mphi_fft}) a->assign(64, 0.0f);
  for (int j = 0; j < 64; j++) {
    const double a = 2 * M_PI * 5 * j / 64;
    s.phi_hist[0][j] = static_cast<float>(2 * std::sin(a) + 0.5);
    s.phi_hist[1][j] = static_cast<float>(std::cos(a));
    s.cur_hist[j] = static_cast<float>(std::sin(a + M_PI / 6));  // shifted by 30 degrees
  }
  freqanalysis(s);
  const int f = 32;
  EXPECT_NEAR(s.phi_fft[0], 0.5f, 1e-6);
  EXPECT_EQ(s.phi_fft[f], 0.0f);
  EXPECT_NEAR(s.phi_fft[5], 2.0f, 1e-5);
  EXPECT_NEAR(s.phi_fft[f + 5], 0.0f, 1e-4);
  for (int i = 1; i < f; i++)
    if (i != 5) {
      EXPECT_NEAR(s.phi_fft[i], 0.0f, 1e-5) << i;
    }
  EXPECT_NEAR(s.mphi_fft[5], 1.0f, 1e-5);
  EXPECT_NEAR(s.mphi_fft[f + 5], 90.0f, 1e-4);
  EXPECT_NEAR(s.mphi_fft[0], 0.0f, 1e-6);
  EXPECT_EQ(s.mphi_fft[f], 180.0f);  // a zero mean is not positive
  EXPECT_NEAR(s.cur_fft[5], 1.0f, 1e-5);
  EXPECT_NEAR(s.cur_fft[f + 5], 30.0f, 1e-4);
}

TEST(Spectra, ConstantSeries) {
  for (float c : {3.0f, -3.0f}) {
    Sim s;
    s.freq_hi = 32;
    fvec d(64, c);
    realft(d.data(), 32, 1);
    calfw(s, d.data());
    EXPECT_EQ(d[0], 3.0f) << c;
    EXPECT_EQ(d[32], c > 0 ? 0.0f : 180.0f) << c;
    for (int i = 1; i < 32; i++) {
      EXPECT_EQ(d[i], 0.0f) << i;
      EXPECT_EQ(d[32 + i], 0.0f) << i;  // no component: phase 0
    }
  }
}

}  // namespace tesmo::testing

// ---------- a plasma oscillation in the spectrum ----------

namespace tesmo::testing {

// The periodic electron plasma over a fixed ion background (64 cells, k lambda_D = 0.2,
// omega_pe dt = 0.2, 4000 electrons) with full diagnostics: the 5 % density perturbation rings
// at the Bohm-Gross frequency omega^2 = omega_pe^2 + 3 k^2 v_th^2 = 1.12 omega_pe^2. After 1024
// steps the probe-potential spectrum of the first 1024 samples is analysed; its peak must lie
// within two bins (0.031 omega_pe each) of it. The histories keep the total energy.
TEST_F(DeckTest, PlasmaOscillationAtTheBohmGrossFrequency) {
  const std::string deck = periodic_plasma_deck(2000, {{2, "1.6022e-3 0.0 1024 0 4000 0.0 3"},
                                                       {7, "1 0 0 0 1000000 0 0"},
                                                       {8, "0 0 0 1 5.8281720e-4 1.1656344e-3"}});
  std::string path = write("langmuir.inp", deck);
  char* argv[] = {const_cast<char*>("tesmo1"), path.data()};
  prepare_run(*sim, 2, argv);
  Sim& s = *sim;
  ASSERT_EQ(s.nfft, 1024);
  ASSERT_EQ(s.potpos[0], 16);
  for (int step = 1; step <= 1024; step++) ASSERT_FALSE(cycle_step(s));
  // 10^16 electrons per m^3 at 1 eV, one wavelength over the system
  const double n = 1e16, e = 1.6022e-19, me = 9.109e-31, eps0 = 8.8542e-12;
  const double wpe = std::sqrt(n * e * e / (eps0 * me));
  const double k = 2 * M_PI / s.length, vth2 = 1.0 * e / me;
  const double bohm_gross = std::sqrt(wpe * wpe + 3 * k * k * vth2);
  const double dw = 2 * M_PI * s.df;
  for (const fvec* spectrum : {&s.phi_fft, &s.mphi_fft}) {
    int peak = 1;
    for (int i = 1; i < s.freq_hi; i++)
      if ((*spectrum)[i] > (*spectrum)[peak]) peak = i;
    const double w = 2 * M_PI * s.f_array[peak];
    std::printf("spectral peak at bin %d: omega = %.4f omega_pe (Bohm-Gross %.4f, bin %.4f)\n",
                peak, w / wpe, bohm_gross / wpe, dw / wpe);
    EXPECT_LE(std::fabs(w - bohm_gross), 2 * dw);
  }
  // kinetic energy of the electrons and field energy, both from the histories [eV]
  ASSERT_GT(s.hist_hi, 4);
  std::vector<double> total;
  for (int h = 0; h < s.hist_hi; h++) {
    double E = s.ese_hist[h];
    for (int isp = 0; isp < s.nsp; isp++)
      E += static_cast<double>(s.kes_hist[isp][h]) * s.np_hist[isp][h] * s.nc2p / s.wt[isp];
    total.push_back(E);
  }
  for (int h = 1; h < s.hist_hi; h++) EXPECT_NEAR(total[h] / total[0], 1.0, 0.01) << h;
  EXPECT_GT(s.ese_hist[1], 0.0f);
}

// Protons alone (1e16 m^-3 at 1 eV, no field, absorbing walls) stream out through both walls
// at the free-streaming flux n sqrt(T / 2 pi m) = 3.9e19 m^-2 s^-1 with the energy flux 2 T
// per particle, whether they are pushed at every step or every tenth.
TEST_F(DeckTest, WallFluxesOfASubCycledSpeciesArePhysical) {
  const double n = 1e16, T = 1.0, e = 1.6022e-19, m = 1.6726e-27;
  const double flux = n * std::sqrt(T * e / (2 * M_PI * m));
  for (const char* nstep : {"1", "10"}) {
    SCOPED_TRACE(nstep);
    const std::string protons = species_block(
        {{1, std::string("1.6022e-19 1.6726e-27 ") + nstep + " 1 0"}, {2, "1e16 1.0 1.0 0.0 0.0"}},
        true);
    std::string path = write("protons.inp", make_deck({{1, "1 10 1e6 1e-10 0.01 1e-4 1 0 0"},
                                                       {2, "0.0 0.0 16 0 30000 0.0 0"},
                                                       {3, "1000 64"},
                                                       {6, "0 0.0 0.0"},
                                                       {7, "0 0 0 0 2000 0 0"},
                                                       {8, "0 0 1 0 0.0 0.005"}},
                                                      protons));
    char* argv[] = {const_cast<char*>("tesmo1"), path.data()};
    sim = std::make_unique<Sim>();
    prepare_run(*sim, 2, argv);
    Sim& s = *sim;
    ASSERT_EQ(s.np[0], 10000);
    for (int step = 1; step <= 1000; step++) ASSERT_FALSE(cycle_step(s));
    // about 390 protons through each wall in the window: 5 % noise on each
    for (float F : {s.FLHS[0], s.FRHS[0]}) EXPECT_NEAR(F, flux, 0.15 * flux);
    const double Q = 2 * T * e * flux;  // [W/m^2]
    for (float q : {s.Eflhs[0], s.Efrhs[0]}) EXPECT_NEAR(q, Q, 0.2 * Q);
  }
}

// An empty gap driven to 100 V by an ideal voltage source is a charged plane capacitor: its
// field energy eps V^2 A / (2 L) lies wholly in the left-wall term.
TEST_F(DeckTest, FieldEnergyOfAnEmptyChargedGap) {
  const std::string empty = "0.0 1.0 1.0 0.0 0.0";
  std::string path = write(
      "gap.inp",
      make_deck(
          {{4, "0.0 0.0 0.0 1.0 0.0 0 V"}, {5, "100.0 0.0 0.0 0.0 0.0"}, {7, "1 0 0 0 100 0 0"}},
          species_block({{2, empty}}) + species_block({{2, empty}}, true)));
  char* argv[] = {const_cast<char*>("tesmo1"), path.data()};
  prepare_run(*sim, 2, argv);
  Sim& s = *sim;
  for (int step = 1; step <= 4; step++) ASSERT_FALSE(cycle_step(s));
  ASSERT_NEAR(s.phi[0], 100.0f, 1e-3f);
  const double eps0 = 8.8542e-12, V = 100, A = 1e-4, L = 0.01, e = 1.6022e-19;
  ASSERT_GT(s.hist_hi, 1);
  EXPECT_NEAR(s.ese_hist[s.hist_hi - 1], eps0 * V * V * A / (2 * L) / e, 1e-5 * 2.763e8);
}

// With a plasma and a charged floating wall the reported field energy is the sum of
// eps E^2 / 2 over the cells, E = (phi_i - phi_i+1) / dx, at every sample.
TEST_F(DeckTest, FieldEnergyIsTheSumOverTheCellsOfTheFieldSquared) {
  std::string path = write("wall.inp", make_deck({{7, "1 0 0 0 100 0 0"}}));
  char* argv[] = {const_cast<char*>("tesmo1"), path.data()};
  prepare_run(*sim, 2, argv);
  Sim& s = *sim;
  int checked = 0;
  for (int step = 1; step <= 40; step++) {
    const int before = s.hist_hi;
    ASSERT_FALSE(cycle_step(s));
    if (s.hist_hi == before) continue;
    double W = 0;
    for (int i = 0; i < s.nc; i++) {
      const double E = (static_cast<double>(s.phi[i]) - s.phi[i + 1]) / s.dx;
      W += 0.5 * s.epsilon * E * E * s.dx * s.area;
    }
    EXPECT_NEAR(s.ese_hist[s.hist_hi - 1], W / 1.6022e-19, 1e-3 * W / 1.6022e-19) << step;
    checked++;
  }
  EXPECT_GT(checked, 5);
  EXPECT_NE(s.sigma, 0.0f);  // the wall has charged
}

}  // namespace tesmo::testing
