// Release of the storage that only the initial load needs. NOT YET IMPLEMENTED: arrives with a later piece of work.
#include "driver/ardun.h"
#include "particles/particles.h"

namespace tesmo {

void memfree(Sim&) {}

}  // namespace tesmo
