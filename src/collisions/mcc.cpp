// Monte Carlo collisions with the neutral gases. NOT YET IMPLEMENTED: arrives later.
#include "collisions/collisions.h"
#include "driver/ardun.h"

namespace tesmo {

void mcc(Sim&) {}

}  // namespace tesmo
