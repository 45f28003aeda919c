// Distribution-function storage of full-diagnostics runs; its sizes come from the species
// blocks, so it is created after them. The axes are in run units.
#include <new>

#include "driver/ardun.h"
#include "particles/particles.h"

namespace tesmo {

// nbin, nbin_fvx and the bin widths have entries only if alsp ran with slow or stopfl set, and
// they start at zero, so they must be filled before this call.
void dfa(Sim& s) {
  const int n = s.nsp;
  double bytes = 0;
  // Five arrays and three NDP-row families use nbin; one array and three families use nbin_fvx.
  // With NDP = 2, nbin = 100 and nbin_fvx = 200 that is 1100 + 1400 = 2500 floats.
  for (int isp = 0; isp < n; isp++)
    bytes += (5.0 + 3.0 * s.NDP) * s.nbin[isp] + (1.0 + 3.0 * s.NDP) * s.nbin_fvx[isp];
  check_storage(s, bytes * sizeof(float));
  s.fe.resize(n);
  s.feR.resize(n);
  s.ftheta.resize(n);
  s.th_array.resize(n);
  s.e_array.resize(n);
  s.fvx_array.resize(n);
  for (int isp = 0; isp < n; isp++) {
    const int nb = s.nbin[isp], nv = s.nbin_fvx[isp];
    s.fe[isp].assign(nb, 0.0f);
    s.feR[isp].assign(nb, 0.0f);
    s.ftheta[isp].assign(nb, 0.0f);
    s.th_array[isp].resize(nb);
    s.e_array[isp].resize(nb);
    for (int k = 0; k < nb; k++) {
      s.th_array[isp][k] = k * s.dtheta[isp];
      s.e_array[isp][k] = k * s.de[isp] + s.emin[isp];
    }
    s.fvx_array[isp].resize(nv);
    // Velocities sit at bin centres, unlike the two axes above: de_fvx = 0.2 and vx_min = -1 give
    // -0.9, then -0.7.
    for (int k = 0; k < nv; k++) s.fvx_array[isp][k] = s.de_fvx[isp] * (k + 0.5f) + s.vx_min[isp];
  }
  if (s.NDP == 0) return;
  try {
    for (fcube* c : {&s.fe_mid, &s.fe_mid_ave, &s.fe_mid_show}) {
      c->resize(n);
      for (int isp = 0; isp < n; isp++) (*c)[isp].assign(s.NDP, fvec(s.nbin[isp], 0.0f));
    }
    for (fcube* c : {&s.f_vpar, &s.f_vpar_ave, &s.f_vpar_show}) {
      c->resize(n);
      for (int isp = 0; isp < n; isp++) (*c)[isp].assign(s.NDP, fvec(s.nbin_fvx[isp], 0.0f));
    }
  } catch (const std::bad_alloc&) {
    throw Fatal("START: f(vpar) malloc failed");
  }
}

}  // namespace tesmo
