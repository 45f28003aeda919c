// Dump, restore and phase-space files. NOT YET IMPLEMENTED: arrives with the persistence work;
// until then no dump is written and a named dump is not read.
#include "driver/ardun.h"
#include "output/output.h"

namespace tesmo {

void Dump(Sim&, const std::string&) {}
void Restore(Sim&, const std::string&) {}
void DumpCoords(Sim&, const std::string&, const std::string&, int) {}

}  // namespace tesmo
