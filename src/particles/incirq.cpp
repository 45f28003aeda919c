// Choice of the wall and circuit model: open circuit, current source, ideal voltage source or
// a voltage source in series with R, L and C. Installs the matching pair of solver hooks.
#include <cmath>
#include <cstdio>

#include "driver/ardun.h"
#include "fields/fields.h"
#include "particles/particles.h"

namespace tesmo {

void incirq(Sim& s) {
  const double tiny = 1e-30;
  if (s.extc < tiny) {
    s.bcptr = bc1;
    s.circuitptr = circuit1;
    s.nstrt = 0;
    s.b0 = -1.0f;
    s.cappa = 1;
    double drive =
        std::fabs(static_cast<double>(s.dcbias)) + std::fabs(s.ramp) + std::fabs(s.acbias);
    if (drive > 0) std::printf("START: Active external source is ignored since C < 1E-30\n\n");
  } else if (s.src == 'I' || s.src == 'i') {
    s.bcptr = bc2;
    s.circuitptr = circuit2;
    s.nstrt = 0;
    s.b0 = -1.0f;
    s.cappa = 1;
  } else if (s.extl < tiny && s.extr < tiny && s.extc >= 1e5 * s.epsilon * s.area / s.length) {
    s.bcptr = bc3;
    s.circuitptr = circuit3;
    s.nstrt = 1;
    s.b0 = -2.0f;
    s.cappa = 0;
  } else {
    s.bcptr = bc4;
    s.circuitptr = circuit4;
    s.nstrt = 0;
    double g =
        2.25 * s.extl / (static_cast<double>(s.dt) * s.dt) + 1.5 * s.extr / s.dt + 1.0 / s.extc;
    s.b0 = -(s.dx / (static_cast<float>(g) * s.area * s.epsilon) + 1);
    s.cappa = 0;
  }
}

}  // namespace tesmo
