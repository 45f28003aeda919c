// Small helpers shared by the wall, source and collision code.
#pragma once

namespace tesmo {

struct Sim;

// Squared speed of particle jj of species ii in run units: (vx^2 + vy^2) + vz^2.
float Ep(Sim& s, int ii, int jj);

}  // namespace tesmo
