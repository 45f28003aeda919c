// Binary Coulomb collisions. NOT YET IMPLEMENTED: arrives later. Until then a run with Coulomb
// collisions stops at its first collision step instead of running without them.
#include "collisions/collisions.h"
#include "driver/ardun.h"

namespace tesmo {

void bincc(Sim&) {
  throw Fatal("BINCC: Coulomb collisions (ccc > 0) are not available in this build yet");
}

}  // namespace tesmo
