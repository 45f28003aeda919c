// Binary Coulomb collisions: the particles of a species are drawn in random order, and within
// each cell the first and second drawn collide, then the third and fourth, and so on; then the
// k-th drawn particle of species 0 in a cell meets the k-th of species 1. Each pair's relative
// velocity turns by a random angle whose mean square is the cell coefficient over the cube of
// the relative speed; the coefficients already hold the interval cc_step*dt, so one call stands
// for cc_step steps of collisions.
#include <algorithm>
#include <cmath>

#include "base/constants.h"
#include "collisions/collisions.h"
#include "collisions/rotate.h"
#include "driver/ardun.h"
#include "random/prest.h"

namespace tesmo {

void ccvel(Sim& s, float* vx1, float* vy1, float* vz1, float* vx2, float* vy2, float* vz2, float m1,
           float m2, float coef) {
  // relative velocity, each difference in single precision, the rest in double
  const double ux = *vx1 - *vx2, uy = *vy1 - *vy2, uz = *vz1 - *vz2;
  const double up = std::sqrt(ux * ux + uy * uy);
  const double U = std::sqrt(ux * ux + uy * uy + uz * uz);

  const float phi = static_cast<float>(two_pi * static_cast<double>(frand(s)));
  const double R = frand(s);
  // a cell whose coefficient is 0 deflects nothing, also when R = 0 makes |ln R| infinite
  const double strength = coef == 0 ? 0.0 : std::fabs(std::log(R)) * static_cast<double>(coef);
  double chi = std::sqrt(strength / (U * U * U + 1e-200));
  // beyond a right angle the small-angle law means nothing: the pair scatters isotropically
  if (chi > half_pi_10) chi = static_cast<double>(frand(s)) * half_pi_10;

  const double d = std::cos(chi) - 1, sc = std::sin(chi);
  const double cp = std::cos(static_cast<double>(phi)), sp = std::sin(static_cast<double>(phi));
  double dx, dy, dz;  // change of the relative velocity turned by chi at azimuth phi
  if (up == 0) {
    dx = sc * cp * uz;
    dy = sc * sp * uz;
    dz = d * uz;
  } else {
    const Turned t = turn(ux, uy, uz, up, U, d, cp, sp, sc);
    dx = t.x;
    dy = t.y;
    dz = t.z;
  }
  // each particle follows the turn by its mass fraction: the pair's momentum is unchanged
  *vx1 = static_cast<float>(static_cast<double>(*vx1) + static_cast<double>(m1) * dx);
  *vy1 = static_cast<float>(static_cast<double>(*vy1) + static_cast<double>(m1) * dy);
  *vz1 = static_cast<float>(static_cast<double>(*vz1) + static_cast<double>(m1) * dz);
  *vx2 = static_cast<float>(static_cast<double>(*vx2) - static_cast<double>(m2) * dx);
  *vy2 = static_cast<float>(static_cast<double>(*vy2) - static_cast<double>(m2) * dy);
  *vz2 = static_cast<float>(static_cast<double>(*vz2) - static_cast<double>(m2) * dz);
}

namespace {

// Same-species collisions of isp. With lists, the particles of each cell are also recorded in
// the order drawn (as 0-based indices) for the pass of species 0 against species 1.
void same_species(Sim& s, int isp, bool lists) {
  auto& st = s.ccs;
  const int np = s.np[isp];
  if (lists)
    for (ivec& row : s.Ldav[isp]) row.clear();
  std::fill(st.col.begin(), st.col.end(), 0);
  if (static_cast<int>(st.Pdav.size()) < np + 1) st.Pdav.resize(np + 1);
  std::fill(st.Pdav.begin() + 1, st.Pdav.begin() + np + 1, 0);
  const float* sr = s.srho[isp].data();
  for (int c = 0; c < s.nc; c++) st.ppl[c] = (sr[c + 1] + sr[c]) * s.pp[isp];

  const double* x = s.x[isp].data();
  float* vx = s.vx[isp].data();
  float* vy = s.vy[isp].data();
  float* vz = s.vz[isp].data();
  int* P = st.Pdav.data();
  // n particles not yet drawn: slot r of the map holds the number that stands there, 0 for r
  // itself; the drawn slot takes the number of the last undrawn slot
  for (int n = np; n >= 1; n--) {
    const int r = std::min(static_cast<int>(frand(s) * static_cast<float>(n) + 1.0f), n);
    const int drawn = P[r] != 0 ? P[r] : r;
    P[r] = P[n] != 0 ? P[n] : n;
    const int p = drawn - 1;
    if (!(x[p] < static_cast<double>(s.xnc))) continue;  // beyond the system: takes no part
    const int c = static_cast<int>(x[p]);
    if (lists) s.Ldav[isp][c].push_back(p);
    if (st.col[c] == 0) {
      st.col[c] = drawn;  // waits for a partner
    } else {
      const int q = st.col[c] - 1;
      st.col[c] = 0;
      ccvel(s, &vx[p], &vy[p], &vz[p], &vx[q], &vy[q], &vz[q], 0.5f, 0.5f, st.ppl[c]);
    }
  }
}

// Species 1 against species 0, cell by cell, in the order the particles were drawn; the surplus
// of the more numerous species in a cell has no partner.
void species_0_1(Sim& s) {
  const float* s0 = s.srho[0].data();
  const float* s1 = s.srho[1].data();
  for (int c = 0; c < s.nc; c++) {
    const float coef = std::max(s0[c] + s0[c + 1], s1[c] + s1[c + 1]) * s.pp_01;
    const ivec& L0 = s.Ldav[0][c];
    const ivec& L1 = s.Ldav[1][c];
    const std::size_t pairs = std::min(L0.size(), L1.size());
    for (std::size_t k = 0; k < pairs; k++) {
      const int i = L1[k], e = L0[k];
      ccvel(s, &s.vx[1][i], &s.vy[1][i], &s.vz[1][i], &s.vx[0][e], &s.vy[0][e], &s.vz[0][e], s.m_0,
            s.m_1, coef);
    }
  }
}

}  // namespace

void bincc(Sim& s) {
  auto& st = s.ccs;
  if (st.init_flag) {
    st.col.assign(s.nc, 0);
    st.ppl.assign(s.nc, 0.0f);
    st.init_flag = false;
  }
  const bool lists = s.ccc > 1;
  for (int isp = 0; isp < s.ccc; isp++) same_species(s, isp, lists);
  if (lists) species_0_1(s);
}

}  // namespace tesmo
