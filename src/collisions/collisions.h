// Collisions with the neutral gases and between charged particles.
#pragma once

namespace tesmo {

struct Sim;

void mcc(Sim& s);    // Monte Carlo collisions with the neutral gases
void bincc(Sim& s);  // binary Coulomb collisions

}  // namespace tesmo
