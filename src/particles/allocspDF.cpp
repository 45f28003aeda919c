// Distribution-function storage of full-diagnostics runs. NOT YET IMPLEMENTED: arrives with a later piece of work.
#include "driver/ardun.h"
#include "particles/particles.h"

namespace tesmo {

void dfa(Sim&) {}

}  // namespace tesmo
