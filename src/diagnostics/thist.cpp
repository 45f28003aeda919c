// Long time histories: one sample of every history, and the fourfold compression that keeps a
// run of any length within HISTMAX samples of uniform spacing.
#include <climits>
#include <cmath>

#include "base/constants.h"
#include "diagnostics/diagnostics.h"
#include "driver/ardun.h"

namespace tesmo {

namespace {

// Mean kinetic energy per particle [eV]; an empty species gives 0.
float kinetic_energy(const Sim& s, int isp) {
  const float* vx = s.vx[isp].data();
  const float* vy = s.vy[isp].data();
  const float* vz = s.vz[isp].data();
  // double: a species can hold millions of particles; four partial sums keep the additions
  // from waiting on each other
  const int n = s.np[isp];
  double sum[4] = {0, 0, 0, 0};
  int i = 0;
  for (; i + 4 <= n; i += 4)
    for (int k = 0; k < 4; k++)
      sum[k] += static_cast<double>(vx[i + k] * vx[i + k] + vy[i + k] * vy[i + k] +
                                    vz[i + k] * vz[i + k]);
  for (; i < n; i++) sum[0] += static_cast<double>(vx[i] * vx[i] + vy[i] * vy[i] + vz[i] * vz[i]);
  const double total = (sum[0] + sum[1]) + (sum[2] + sum[3]);
  return static_cast<float>(static_cast<double>(s.Escale[isp]) * total / (n + 1e-12));
}

// Mean of a node profile over the ng nodes.
float node_mean(const Sim& s, const fvec& a) {
  double sum = 0;
  for (int j = 0; j <= s.nc; j++) sum += static_cast<double>(a[j]);
  return static_cast<float>(sum / (static_cast<double>(s.xnc + 1)));
}

// Electrostatic energy of the system [eV]: the integral of eps E^2 / 2 over the gap, that is
// half the charge times the potential over the volume plus the wall term
// eps (phi(0) E(0) - phi(L) E(L)) / 2. The right wall is grounded, so only the left wall's
// charge, with the field at its surface e[0], adds to it (in a periodic system phi[0] = 0).
float field_energy(const Sim& s) {
  const int nc = s.nc;
  float S = 0.5f * (s.rho[0] * s.phi[0] + s.rho[nc] * s.phi[nc]);
  for (int n = 1; n < nc; n++) S += s.rho[n] * s.phi[n];
  double W = 0.5 * static_cast<double>(s.area) * static_cast<double>(s.dx) * static_cast<double>(S);
  W += 0.5 * static_cast<double>(s.epsilon) * static_cast<double>(s.e[0]) *
       static_cast<double>(s.area) * static_cast<double>(s.phi[0]);
  return static_cast<float>(std::fabs(W / elementary_charge));
}

void wall_values(Sim& s, int isp, int h) {
  s.F_hist[isp][h] = s.FLHS[isp];
  s.F_histRHS[isp][h] = s.FRHS[isp];
  s.Eflhs_hist[isp][h] = s.Eflhs[isp];
  s.Efrhs_hist[isp][h] = s.Efrhs[isp];
  s.Tlhs_hist[isp][h] = s.Tlhs[isp];
  s.Trhs_hist[isp][h] = s.Trhs[isp];
}

void excitation_counts(Sim& s, int h) {
  for (int k = 0; k < s.Nnum; k++) {
    s.Halhs_hist[k][h] = s.Halhs[k];
    s.Harhs_hist[k][h] = s.Harhs[k];
  }
}

void species_sample(Sim& s, int isp, int h, float* jt) {
  s.np_hist[isp][h] = static_cast<float>(s.np[isp]);
  s.gridref_l_hist[isp][h] = s.gridref_l[isp];
  s.gridref_r_hist[isp][h] = s.gridref_r[isp];
  if (!s.slow) {
    s.F_hist[isp][h] = s.FLHS[isp];
    s.F_histRHS[isp][h] = s.FRHS[isp];
    if (s.Ef_flag) wall_values(s, isp, h);
    return;
  }
  // The wall charge is summed from the start of the run. The sum is carried on its own: after
  // a compression the sample before h is an older one, and adding to it would drop the charge
  // collected since then.
  fvec& total = s.hists.jtotal;
  if (total.empty()) total.assign(s.nsp, 0.0f);
  total[isp] += jt[isp];
  jt[isp] = 0;
  s.jwall_hist[isp][h] = total[isp];
  wall_values(s, isp, h);
  if (s.T_diag) {
    s.Tx_hist[isp][h] = node_mean(s, s.Tx[isp]);
    s.T_dif_hist[isp][h] = node_mean(s, s.T_dif[isp]);
    s.Vxt[isp][h] = node_mean(s, s.Vx[isp]);
  }
  s.kes_hist[isp][h] = kinetic_energy(s, isp);
}

// Sample i takes sample 4i, for i = 1 .. H4 - 1.
void keep_every_fourth(fvec& a, int H4) {
  for (int i = 1; i < H4; i++) a[i] = a[4 * i];
}

void keep_every_fourth(fmat& a, int H4) {
  for (fvec& v : a) keep_every_fourth(v, H4);
}

}  // namespace

void chist(Sim& s, float* jt) {
  const int h = s.hist_hi;
  for (int isp = 0; isp < s.nsp; isp++) species_sample(s, isp, h, jt);
  if (s.T_diag && s.ccc > 1) s.Teq[h] = s.Tx_hist[0][h] - s.Tx_hist[1][h];
  s.t_array[h] = static_cast<float>(s.t);
  s.com_phi_hist[0][h] = s.phi_av0;
  s.com_phi_hist[1][h] = s.phi_av05;
  if (!s.slow) {
    if (s.Ef_flag) excitation_counts(s, h);
    return;
  }
  s.com_cur_hist[h] = s.exti;
  s.ese_hist[h] = field_energy(s);
  excitation_counts(s, h);
}

void newhist(Sim& s) {
  const int H4 = s.HISTMAX / 4;
  for (fmat* a : {&s.np_hist, &s.F_hist, &s.F_histRHS, &s.gridref_l_hist, &s.gridref_r_hist})
    keep_every_fourth(*a, H4);
  const bool wall = s.slow || s.Ef_flag;
  if (wall)
    for (fmat* a : {&s.Eflhs_hist, &s.Efrhs_hist, &s.Tlhs_hist, &s.Trhs_hist})
      keep_every_fourth(*a, H4);
  if (s.slow) {
    keep_every_fourth(s.kes_hist, H4);
    keep_every_fourth(s.jwall_hist, H4);
    if (s.T_diag)
      for (fmat* a : {&s.Tx_hist, &s.T_dif_hist, &s.Vxt}) keep_every_fourth(*a, H4);
  }
  for (fvec* a : {&s.com_phi_hist[0], &s.com_phi_hist[1], &s.com_cur_hist, &s.t_array})
    keep_every_fourth(*a, H4);
  if (wall) {
    keep_every_fourth(s.Halhs_hist, H4);
    keep_every_fourth(s.Harhs_hist, H4);
  }
  if (s.slow) {
    keep_every_fourth(s.ese_hist, H4);
    if (s.T_diag && s.ccc > 1) keep_every_fourth(s.Teq, H4);
  }
  s.hist_hi = H4;  // sample 0 stays where it is
  // very short histories compress at every sample: past 2^31 steps no run goes on anyway
  s.interval = s.interval <= INT_MAX / 4 ? 4 * s.interval : INT_MAX;
}

}  // namespace tesmo
