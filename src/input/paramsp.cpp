// Derived constants of one species. NOT YET IMPLEMENTED: arrives with the species work.
#include "driver/ardun.h"
#include "particles/particles.h"

namespace tesmo {

void specpar(Sim&, int, std::vector<float>[2]) {}

}  // namespace tesmo
