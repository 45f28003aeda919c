// Profile movie file. NOT YET IMPLEMENTED: arrives with the output work.
#include "driver/ardun.h"
#include "output/output.h"

namespace tesmo {

void movf(Sim&, const std::string&, int, int) {}

}  // namespace tesmo
