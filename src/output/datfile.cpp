// Diagnostic data files. NOT YET IMPLEMENTED: arrives with the output work.
#include "driver/ardun.h"
#include "output/output.h"

namespace tesmo {

void cridatfile(Sim&, int, const std::string&, const std::string&, int) {}

}  // namespace tesmo
