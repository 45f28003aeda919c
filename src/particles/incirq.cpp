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
  if (static_cast<double>(s.extc) < tiny) {
    s.bcptr = bc1;
    s.circuitptr = circuit1;
    s.nstrt = 0;
    s.b0 = -1.0f;
    s.cappa = 1;
    double drive = std::fabs(static_cast<double>(s.dcbias)) +
                   static_cast<double>(std::fabs(s.ramp)) +
                   static_cast<double>(std::fabs(s.acbias));
    if (drive > 0) std::printf("START: Active external source is ignored since C < 1E-30\n\n");
  } else if (s.src == 'I' || s.src == 'i') {
    s.bcptr = bc2;
    s.circuitptr = circuit2;
    s.nstrt = 0;
    s.b0 = -1.0f;
    s.cappa = 1;
  } else if (static_cast<double>(s.extl) < tiny && static_cast<double>(s.extr) < tiny &&
             static_cast<double>(s.extc) >= 1e5 * static_cast<double>(s.epsilon) *
                                                static_cast<double>(s.area) /
                                                static_cast<double>(s.length)) {
    s.bcptr = bc3;
    s.circuitptr = circuit3;
    s.nstrt = 1;
    s.b0 = -2.0f;
    s.cappa = 0;
  } else {
    s.bcptr = bc4;
    s.circuitptr = circuit4;
    s.nstrt = 0;
    double g = 2.25 * static_cast<double>(s.extl) /
                   (static_cast<double>(s.dt) * static_cast<double>(s.dt)) +
               1.5 * static_cast<double>(s.extr) / static_cast<double>(s.dt) +
               1.0 / static_cast<double>(s.extc);
    s.b0 = -(s.dx / (static_cast<float>(g) * s.area * s.epsilon) + 1);
    s.cappa = 0;
  }
}

}  // namespace tesmo
