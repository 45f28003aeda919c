// Choice of the wall and circuit model. NOT YET IMPLEMENTED: arrives with a later piece of work.
#include "driver/ardun.h"
#include "particles/particles.h"

namespace tesmo {

void incirq(Sim&) {}

}  // namespace tesmo
