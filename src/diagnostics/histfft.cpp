// Diagnostics driver and time histories. NOT YET IMPLEMENTED: arrives later.
#include "diagnostics/diagnostics.h"
#include "driver/ardun.h"

namespace tesmo {

void history(Sim&) {}

}  // namespace tesmo
