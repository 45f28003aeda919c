// Charge assignment and the field solve with the wall and circuit models.
#pragma once

namespace tesmo {

struct Sim;

void accum(Sim& s);                  // node counts and charge density
void avq(Sim& s, int isp, int qtp);  // node counts of one species (and its moments)
// Node counts (and moments) of every species, as avq gives them; a fast run's weighing shares
// the threads among the chunks of all species at once.
void avq_all(Sim& s, int qtp);
void One_2_One(float* theArray, int nmax, int loops);    // 1-6-1 filter, mirror ends
void One_2_One_d(float* theArray, int nmax, int loops);  // 1-2-1 filter, mirror ends

void fields(Sim& s);   // Poisson solve, circuit update and node field
float source(Sim& s);  // applied voltage [V] or current [A] at time t
float bc1(Sim& s);
float bc2(Sim& s);
float bc3(Sim& s);
float bc4(Sim& s);
void circuit1(Sim& s);
void circuit2(Sim& s);
void circuit3(Sim& s);
void circuit4(Sim& s);
void replay_restored_circuit(Sim& s);  // the restored R-L-C step solved again, not advanced
void rpot(Sim& s);                     // potential from the potential file

}  // namespace tesmo
