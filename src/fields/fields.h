// Charge assignment and the field solve.
#pragma once

namespace tesmo {

struct Sim;

void accum(Sim& s);   // node counts and charge density
void fields(Sim& s);  // Poisson solve with the wall and circuit model

}  // namespace tesmo
