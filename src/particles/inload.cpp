// Quiet-start initial load: every species fills the system evenly, with velocities from its
// drifting bi-Maxwellian taken at bit-reversed table positions.
#include <cmath>

#include "base/constants.h"
#include "driver/ardun.h"
#include "particles/particles.h"
#include "random/distfunc.h"

namespace tesmo {

void load(Sim& s, const std::vector<int>& initnp) {
  for (int isp = 0; isp < s.nsp; isp++) {
    s.np[isp] = initnp[isp];
    if (s.np[isp] == 0) continue;
    const float d = s.xnc / s.np[isp];
    double* x = s.x[isp].data();
    for (int i = 0; i < s.np[isp]; i++) {
      x[i] = static_cast<double>(d) * (i + 0.5);  // centres of np equal intervals
      maxwelli(s, &s.vx[isp][i], &s.vy[isp][i], &s.vz[isp][i], s.vpart[isp], s.vperpt[isp],
               s.vpar0[isp], s.vperp0[isp], s.Index[(i + 1) % NTABLE], s.cs, s.sn);
      // one wavelength of density perturbation over the system
      if (s.dde != 0)
        x[i] = x[i] +
               static_cast<double>(s.dde) * std::sin(two_pi * x[i] / static_cast<double>(s.xnc));
    }
  }
}

}  // namespace tesmo
