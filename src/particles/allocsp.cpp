// Storage of the run, created once with its final sizes. PARTIAL: only the node positions,
// the species doubling and the per-species counters the driver needs exist so far; the
// remaining families arrive with the storage work.
#include "driver/ardun.h"
#include "particles/particles.h"

namespace tesmo {

void alsp(Sim& s) {
  s.x_array.resize(s.ng);
  for (int j = 0; j < s.ng; j++) s.x_array[j] = j * s.dx;
  s.nsp = 2 * s.nsp;  // every species gets a twin for its reflected particles
  s.phi.assign(s.ng, 0.0f);
  s.rho.assign(s.ng, 0.0f);
  s.e.assign(s.ng, 0.0f);
  s.np.assign(s.nsp, 0);
  s.nstep.assign(s.nsp, 1);  // set by the species blocks
  s.dinj.assign(s.nsp, 0);
  s.jwall.assign(s.nsp, 0.0f);
}

}  // namespace tesmo
