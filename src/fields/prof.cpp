// Node counts: linear (cloud-in-cell) weighting of every particle to its two nearest nodes,
// with the wall nodes corrected for the half cell they see.
#include "driver/ardun.h"
#include "fields/fields.h"

namespace tesmo {

void avq(Sim& s, int isp, int qtp) {
  (void)qtp;  // the profile moments are accumulated here once the diagnostics exist
  float* rho = s.srho[isp].data();
  const int nc = s.nc;
  for (int j = 0; j <= nc; j++) rho[j] = 0;
  const double* x = s.x[isp].data();
  const double xnc = s.xnc;
  for (int i = s.np[isp] - 1; i >= 0; i--) {
    const double xi = x[i];
    if (!(xi > 0 && xi < xnc)) continue;  // a particle on a wall is not counted
    const int c = static_cast<int>(xi);
    const float w = static_cast<float>(xi - c);
    rho[c] += 1 - w;
    rho[c + 1] += w;
  }
  if (s.reflux < 2) {
    rho[0] *= 2;  // a wall node collects from one cell only
    rho[nc] *= 2;
  } else {
    rho[0] = rho[0] + rho[nc];  // both walls reflect or the system is periodic
    rho[nc] = rho[0];
  }
  const float wt = static_cast<float>(s.wt[isp]);
  for (int j = 0; j <= nc; j++) rho[j] /= wt;
}

}  // namespace tesmo
