// Charge assignment: node counts of every species, digital smoothing, and the charge density
// that the field solve uses.
#include <vector>

#include "driver/ardun.h"
#include "fields/fields.h"

namespace tesmo {

namespace {

// Passes alternate between two scratch arrays; every output uses only the previous pass.
template <class Pass>
void filter(float* a, int nmax, int loops, Pass pass) {
  if (loops <= 0) return;
  std::vector<float> s1(a, a + nmax + 1), s2(nmax + 1);
  for (int l = 0; l < loops; l++) {
    pass(s1.data(), s2.data(), nmax);
    s1.swap(s2);
  }
  for (int j = 0; j <= nmax; j++) a[j] = s1[j];
}

void smooth_moments(Sim& s, int isp) {
  const int n = s.nsmoothing, nc = s.nc;
  auto f = [&](fmat& m) { One_2_One(m[isp].data(), nc, n); };
  switch (s.qtp) {
    case 1:
      if (s.bmag > 0) f(s.Vpar);
      f(s.T_dif);
      f(s.Vx);
      f(s.Tx);
      f(s.Qh);
      f(s.Qtot);
      break;
    case 2:
      if (s.bmag > 0) f(s.Vpar);
      f(s.Vx);
      f(s.Tx);
      f(s.Qh);
      f(s.Qtot);
      break;
    case 3:
      f(s.Vpar);
      f(s.Tx);
      f(s.Qh);
      f(s.Qtot);
      break;
    case 4:
      f(s.Tx);
      break;
    default:
      break;
  }
}

}  // namespace

void One_2_One(float* theArray, int nmax, int loops) {
  filter(theArray, nmax, loops, [](const float* a, float* out, int m) {
    for (int j = 1; j < m; j++) out[j] = (((6 * a[j]) + a[j - 1]) + a[j + 1]) / 8;
    out[0] = (3 * a[0] + a[1]) / 4;
    out[m] = (3 * a[m] + a[m - 1]) / 4;
  });
}

void One_2_One_d(float* theArray, int nmax, int loops) {
  filter(theArray, nmax, loops, [](const float* a, float* out, int m) {
    for (int j = 1; j < m; j++) out[j] = (2 * a[j] + a[j - 1] + a[j + 1]) / 4;
    out[0] = (a[1] + a[0]) * 0.5f;
    out[m] = (a[m] + a[m - 1]) * 0.5f;
  });
}

void accum(Sim& s, CountsAhead* ahead) {
  const int nc = s.nc;
  float* rho = s.rho.data();
  for (int i = 0; i <= nc; i++) rho[i] = s.rhoback;
  // the float copy of the positions for the phase-space window is made by that window when it
  // is painted (display/initwin.cpp), not here at every step
  avq_all(s, s.qtp, ahead);
  for (int isp = 0; isp < s.nsp; isp++) {
    float* sr = s.srho[isp].data();
    if (s.reflux < 2)
      One_2_One(sr, nc, s.nsmoothing);
    else
      One_2_One_d(sr, nc, s.nsmoothing);
    smooth_moments(s, isp);
    const float wq = static_cast<float>(s.wt[isp]);
    const float q = s.q[isp];
    for (int i = 0; i <= nc; i++) rho[i] += (wq * (sr[i] * q)) / s.dx;
  }
}

}  // namespace tesmo
