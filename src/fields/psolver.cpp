// Field solver and external circuit. NOT YET IMPLEMENTED: arrives with the PIC-cycle work.
#include "driver/ardun.h"
#include "fields/fields.h"

namespace tesmo {

void fields(Sim&) {}

}  // namespace tesmo
