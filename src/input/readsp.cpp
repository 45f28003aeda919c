// Species blocks of the input deck. NOT YET IMPLEMENTED: arrives with the species work; until
// then every species keeps the defaults of the storage.
#include "driver/ardun.h"
#include "particles/particles.h"

namespace tesmo {

void species(Sim&, std::vector<int>&, std::vector<float>[2], int) {}

}  // namespace tesmo
