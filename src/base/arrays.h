// The array shapes of the state: one vector per quantity, per-species (or per-gas) arrays
// indexed species first.
#pragma once

#include <vector>

namespace tesmo {

using fvec = std::vector<float>;
using dvec = std::vector<double>;
using ivec = std::vector<int>;
using fmat = std::vector<fvec>;  // [species or gas][node, particle, bin ...]
using dmat = std::vector<dvec>;
using imat = std::vector<ivec>;
using fcube = std::vector<fmat>;
using icube = std::vector<imat>;

}  // namespace tesmo
