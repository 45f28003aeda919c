// Small helpers shared by the wall, source and collision code.
#include "collisions/somef.h"

#include "driver/ardun.h"

namespace tesmo {

float Ep(Sim& s, int ii, int jj) {
  float x = s.vx[ii][jj], y = s.vy[ii][jj], z = s.vz[ii][jj];
  return (x * x + y * y) + z * z;
}

}  // namespace tesmo
