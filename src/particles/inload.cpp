// Quiet-start initial load. NOT YET IMPLEMENTED: arrives with the PIC-cycle work.
#include "driver/ardun.h"
#include "particles/particles.h"

namespace tesmo {

void load(Sim&, const std::vector<int>&) {}

}  // namespace tesmo
