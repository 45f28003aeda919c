// Wall diagnostics of full-diagnostics runs: flux and energy-flux counters and the energy and
// angle distributions of the particles that hit a wall, binned with linear weights.
#include <cmath>

#include "driver/ardun.h"
#include "particles/particles.h"

namespace tesmo {

namespace {

// Shares a unit weight between bins b and b + 1 in the proportion of f's fraction; the end bins
// span half a bin width, so their share counts double.
void bin_linear(float* f_bins, int nbin, float f) {
  const int b = static_cast<int>(f);
  const float r = f - b;
  const int last = nbin - 1;
  f_bins[b] += b == 0 ? 2 * (1 - r) : 1 - r;
  if (b + 1 <= last) f_bins[b + 1] += b + 1 == last ? 2 * r : r;
}

}  // namespace

void walld(Sim& s, int iisp, float dum, float sigmd, int k) {
  const int nbin = s.nbin[iisp];
  if (k == 1) {
    s.F_tempRHS[iisp] += 1;
    s.Efrhs_temp[iisp] += dum;
  } else {
    s.F_temp[iisp] += 1;
    s.Eflhs_temp[iisp] += dum;
  }
  const float f = (dum - s.emin[iisp]) / s.de[iisp];
  if (f >= 0 && f < static_cast<float>(nbin - 1))  // b = (int)f stays below nbin - 1
    bin_linear(k == 1 ? s.feR[iisp].data() : s.fe[iisp].data(), nbin, f);
  if (k != 0) return;
  // angle of incidence; a secant rounded just below 1 is normal incidence
  double c = 1.0 / static_cast<double>(sigmd);
  if (!(c <= 1.0)) c = 1.0;
  const float fa = static_cast<float>(std::acos(c) / static_cast<double>(s.dtheta[iisp]));
  if (fa >= 0 && fa < static_cast<float>(nbin)) bin_linear(s.ftheta[iisp].data(), nbin, fa);
}

}  // namespace tesmo
