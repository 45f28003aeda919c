// Wall fluxes, probe temperatures, excitation counts and probe potentials averaged over
// windows of nfft1 steps; each published value stays until the next window ends.
#include "diagnostics/diagnostics.h"
#include "driver/ardun.h"

namespace tesmo {

namespace {

// The call before the first step starts every sum afresh; the probe potentials start from
// their initial values and the probe temperatures from the start-up moments.
void start_windows(Sim& s, bool energy) {
  for (int isp = 0; isp < s.nsp; isp++) {
    s.F_temp[isp] = s.F_tempRHS[isp] = s.FLHS[isp] = s.FRHS[isp] = 0;
    if (!energy) continue;
    s.Eflhs_temp[isp] = s.Efrhs_temp[isp] = s.Eflhs[isp] = s.Efrhs[isp] = 0;
    s.Tlhs[isp] = s.Tlhs_temp[isp];
    s.Trhs[isp] = s.Trhs_temp[isp];
    s.Tlhs_temp[isp] = s.Trhs_temp[isp] = 0;
  }
  if (energy)
    for (int k = 0; k < s.Nnum; k++)
      s.Halhs[k] = s.Harhs[k] = s.Halhs_temp[k] = s.Harhs_temp[k] = 0;
  s.phi_av0 = s.phi[s.potpos[0]];
  s.phi_av05 = s.phi[s.potpos[1]];
  s.phit1 = s.phit2 = 0;
}

// The end of a window: the fluxes through their scales, the rest as means over nfft1 steps.
void end_window(Sim& s, bool energy) {
  const int n = s.nfft1;
  for (int isp = 0; isp < s.nsp; isp++) {
    s.FLHS[isp] = s.Fscale[isp] * s.F_temp[isp];
    s.FRHS[isp] = s.Fscale[isp] * s.F_tempRHS[isp];
    s.F_temp[isp] = s.F_tempRHS[isp] = 0;
    if (!energy) continue;
    s.Eflhs[isp] = s.Qwscale[isp] * s.Eflhs_temp[isp];
    s.Efrhs[isp] = s.Qwscale[isp] * s.Efrhs_temp[isp];
    s.Tlhs[isp] = s.Tlhs_temp[isp] / n;
    s.Trhs[isp] = s.Trhs_temp[isp] / n;
    s.Eflhs_temp[isp] = s.Efrhs_temp[isp] = s.Tlhs_temp[isp] = s.Trhs_temp[isp] = 0;
  }
  if (energy)
    for (int k = 0; k < s.Nnum; k++) {
      s.Halhs[k] = s.Halhs_temp[k] / n;
      s.Harhs[k] = s.Harhs_temp[k] / n;
      s.Halhs_temp[k] = s.Harhs_temp[k] = 0;
    }
  s.phi_av0 = s.phit1 / n;
  s.phi_av05 = s.phit2 / n;
  s.phit1 = s.phit2 = 0;
}

void average_walls(Sim& s, bool energy) {
  if (s.tstep == 0) {
    start_windows(s, energy);
    return;
  }
  s.phit1 += s.phi[s.potpos[0]];
  s.phit2 += s.phi[s.potpos[1]];
  if (s.tstep % s.nfft1 == 0) end_window(s, energy);
}

}  // namespace

void avt1(Sim& s) { average_walls(s, true); }

// Without spectra the energy fluxes, probe temperatures and excitation counts exist only in
// runs that ask for them.
void avt2(Sim& s) { average_walls(s, s.Ef_flag != 0); }

}  // namespace tesmo
