// Walls, wall injection, volume sources and surface processes of one step. NOT YET IMPLEMENTED: arrives with a later piece of work.
#include "driver/ardun.h"
#include "particles/particles.h"

namespace tesmo {

void adjust(Sim&) {}

}  // namespace tesmo
