// The incident electron of a collision: its direction, and its speed at an energy.
#include <cmath>

#include "collisions/mccproc.h"
#include "driver/ardun.h"

namespace tesmo {

Velocity unit_direction(Sim& s, int sp, int p, float vel) {
  Velocity v{&s.vx[sp][p], &s.vy[sp][p], &s.vz[sp][p]};
  *v.vx /= vel;
  *v.vy /= vel;
  *v.vz /= vel;
  return v;
}

float electron_speed(const Sim& s, int e, float E) {
  return static_cast<float>(
      std::sqrt(std::fabs(static_cast<double>(E)) / static_cast<double>(s.Escale[e])));
}

}  // namespace tesmo
