// Monte Carlo collisions with the neutral gases. NOT YET IMPLEMENTED: arrives later. Until then
// a run with neutral gases stops at its first step instead of running without its collisions.
#include "collisions/collisions.h"
#include "driver/ardun.h"

namespace tesmo {

void mcc(Sim&) {
  throw Fatal(
      "MCC: collisions with the neutral gases (Nnum > 0) are not available in this build yet");
}

}  // namespace tesmo
