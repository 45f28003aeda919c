// Particle storage, the species blocks, loading and the per-step boundary sweep.
#pragma once

#include <vector>

namespace tesmo {

struct Sim;

void alsp(Sim& s);     // allocate storage; doubles nsp for the reflected twins
void dfa(Sim& s);      // distribution-function storage of full-diagnostics runs
void memfree(Sim& s);  // release what only the load needed
void incirq(Sim& s);   // choose the wall and circuit model
void load(Sim& s, const std::vector<int>& initnp);  // quiet-start initial load
void adjust(Sim& s);   // walls, injection, sources and surface processes of one step

// Species blocks and their derived constants (read from the open deck).
void species(Sim& s, std::vector<int>& initnp, std::vector<float> fj0[2], int isp);
void specpar(Sim& s, int isp, std::vector<float> fj0[2]);
void neutinp(Sim& s);  // neutral background profiles

}  // namespace tesmo
