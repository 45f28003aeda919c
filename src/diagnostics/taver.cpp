// Window averages of the profiles, the field, the potential and the window distribution
// functions over consecutive windows of nfft calls, published in the _show arrays.
#include "diagnostics/diagnostics.h"
#include "driver/ardun.h"

namespace tesmo {

namespace {

// Publishes the mean of the window and starts the next window with the current value.
void publish(fvec& show, fvec& ave, const fvec& now, int n, int nfft) {
  for (int j = 0; j < n; j++) {
    show[j] = ave[j] / nfft;
    ave[j] = now[j];
  }
}

void add(fvec& ave, const fvec& now, int n) {
  for (int j = 0; j < n; j++) ave[j] += now[j];
}

// Every averaged quantity: the running sum, the published mean, the current value, the length.
template <class F>
void each_average(Sim& s, F&& f) {
  const int ng = s.ng;
  for (int isp = 0; isp < s.nsp; isp++) {
    f(s.srho_ave_show[isp], s.srho_ave[isp], s.srho[isp], ng);
    f(s.Vx_ave_show[isp], s.Vx_ave[isp], s.Vx[isp], ng);
    f(s.Tx_ave_show[isp], s.Tx_ave[isp], s.Tx[isp], ng);
    f(s.Qh_ave_show[isp], s.Qh_ave[isp], s.Qh[isp], ng);
    f(s.Qtot_ave_show[isp], s.Qtot_ave[isp], s.Qtot[isp], ng);
    if (s.bmag > 0) f(s.Vpar_ave_show[isp], s.Vpar_ave[isp], s.Vpar[isp], ng);
    if (s.T_diag) f(s.T_dif_ave_show[isp], s.T_dif_ave[isp], s.T_dif[isp], ng);
    for (int w = 0; w < s.NDP; w++) {
      f(s.fe_mid_show[isp][w], s.fe_mid_ave[isp][w], s.fe_mid[isp][w], s.nbin[isp]);
      f(s.f_vpar_show[isp][w], s.f_vpar_ave[isp][w], s.f_vpar[isp][w], s.nbin_fvx[isp]);
    }
  }
  f(s.e_ave_show, s.e_ave, s.e, ng);
  f(s.phi_ave_show, s.phi_ave, s.phi, ng);
}

}  // namespace

void avt(Sim& s, int* nrf) {
  const int n = *nrf;
  if (n == s.nfft) {
    // the call that publishes is the first of the next window
    each_average(s, [&](fvec& show, fvec& ave, const fvec& now, int len) {
      publish(show, ave, now, len, s.nfft);
    });
    *nrf = 1;
  } else {
    each_average(s, [](fvec&, fvec& ave, const fvec& now, int len) { add(ave, now, len); });
    *nrf = n + 1;
  }
}

}  // namespace tesmo
