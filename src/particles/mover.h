// The five particle movers; start-up installs one of them in Sim::move_p.
#pragma once

namespace tesmo {

struct Sim;

void move0(Sim& s);   // no field solve, no magnetic field: free streaming
void move1(Sim& s);   // self-consistent field, no magnetic field
void moveb0(Sim& s);  // magnetic field, no field solve
void moveb(Sim& s);   // magnetic field and self-consistent field
void movebe(Sim& s);  // magnetic field, self-consistent field and transverse field

// Transverse kick of species isp at x: Ey[isp] on the plateau, ramping linearly to zero over
// x_E at both walls.
float transverse_kick(const Sim& s, int isp, double x);

}  // namespace tesmo
