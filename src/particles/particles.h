// Particle storage, the species blocks, loading and the per-step boundary sweep.
#pragma once

#include <vector>

namespace tesmo {

struct Sim;

void alsp(Sim& s);  // allocate storage; doubles nsp for the reflected twins
// Refuses a run whose arrays would take more than the machine's memory (or Sim::limits).
void check_storage(const Sim& s, double bytes);
void dfa(Sim& s);      // distribution-function storage of full-diagnostics runs
void memfree(Sim& s);  // release what only the load needed
void incirq(Sim& s);   // choose the wall and circuit model
void load(Sim& s, const std::vector<int>& initnp);  // quiet-start initial load
void adjust(Sim& s);  // walls, injection, sources and surface processes of one step

// Packed particle arrays: the slot of a new particle of species isp (its count grows by one;
// a full species stops the run), and the removal that refills slot trg from the end.
int new_particle(Sim& s, int isp);
void need_room(const Sim& s, int isp);  // stops the run when species isp is full
void moveLastParticle(Sim& s, int isp, int trg, int also_c_omt);
// A particle between the walls (an undefined position is not), as the boundary sweep and the
// push's notes judge it.
inline bool between_walls(double x, double xnc) { return x >= 0 && x <= xnc; }
// Whether the boundary sweep of species isp goes by the push's notes of the particles outside
// (nothing to do between the walls but count the distribution windows).
bool sweep_uses_notes(const Sim& s, int isp);
void copyParticleSpecies(Sim& s, int isp, int src);  // append particle src to the twin species
// Wall mode 2: particle *j beyond the right wall gyrates outside for up to one period.
void reinj(Sim& s, int* j, int iisp, int* inp);
// Full-diagnostics record of a wall hit: energy dum, secant sigmd (0 at the right wall).
void walld(Sim& s, int iisp, float dum, float sigmd, int k);

}  // namespace tesmo
