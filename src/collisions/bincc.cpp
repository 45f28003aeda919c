// Binary Coulomb collisions. NOT YET IMPLEMENTED: arrives later.
#include "collisions/collisions.h"
#include "driver/ardun.h"

namespace tesmo {

void bincc(Sim&) {}

}  // namespace tesmo
