// Neutral background profiles. NOT YET IMPLEMENTED: arrives with the collision work.
#include "driver/ardun.h"
#include "particles/particles.h"

namespace tesmo {

void neutinp(Sim&) {}

}  // namespace tesmo
