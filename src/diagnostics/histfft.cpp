// The diagnostics step of the main cycle: samples the short series of the spectra, drives the
// time averages, and every `interval` steps records one sample of the long histories.
#include "diagnostics/diagnostics.h"
#include "driver/ardun.h"

namespace tesmo {

namespace {

// The short series of the spectra; when they are full, they are analysed and start again.
void short_series(Sim& s) {
  if (s.thist_hi >= s.nfft) {
    freqanalysis(s);
    s.thist_hi = 0;
  }
  const int k = s.thist_hi;
  s.cur_hist[k] = s.exti;
  s.phi_hist[0][k] = s.phi[s.potpos[0]];
  s.phi_hist[1][k] = s.phi[s.potpos[1]];
  s.Local_t_array[k] = static_cast<float>(s.t);
  s.thist_hi = k + 1;
}

}  // namespace

void history(Sim& s) {
  Sim::HistoryState& h = s.hists;
  if (h.first) {
    h.jtemp.assign(s.nsp, 0.0f);
    h.first = false;
  }
  if (s.nfft == 0) {
    avt2(s);
  } else {
    short_series(s);
    avt1(s);
    avt(s, &h.nrftcount);
    for (int isp = 0; isp < s.nsp; isp++) h.jtemp[isp] += s.dt * s.jwall[isp];
  }
  if (--h.count == 0) {
    if (s.hist_hi >= s.HISTMAX) newhist(s);
    chist(s, h.jtemp.data());
    s.hist_hi++;
    h.count = s.interval;
  }
}

}  // namespace tesmo
