// The particle movers. NOT YET IMPLEMENTED: the pushes arrive with the PIC-cycle work; until
// then every mover leaves the particles where they are.
#include "particles/mover.h"

#include "driver/ardun.h"

namespace tesmo {

void move0(Sim&) {}
void move1(Sim&) {}
void moveb0(Sim&) {}
void moveb(Sim&) {}
void movebe(Sim&) {}

}  // namespace tesmo
