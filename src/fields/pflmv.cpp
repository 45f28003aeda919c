// Charge assignment and smoothing. NOT YET IMPLEMENTED: arrives with the PIC-cycle work.
#include "driver/ardun.h"
#include "fields/fields.h"

namespace tesmo {

void accum(Sim&) {}

}  // namespace tesmo
