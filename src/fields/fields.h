// Charge assignment and the field solve with the wall and circuit models.
#pragma once

#include <vector>

#include "base/chunks.h"

namespace tesmo {

struct Sim;

// A fast run's weight sums formed ahead of the charge assignment: the first formed[isp] chunks
// of every species, each in its slot of sums.
struct CountsAhead {
  CountsAhead(int nsp, int ng) : sums(nsp, ng), formed(static_cast<std::size_t>(nsp), 0) {}
  ChunkSums<float> sums;
  std::vector<int> formed;  // chunks formed, per species [chunks]
};

// Node counts and charge density; a fast run takes the chunks formed ahead, if given.
void accum(Sim& s, CountsAhead* ahead = nullptr);
void avq(Sim& s, int isp, int qtp);  // node counts of one species (and its moments)
// Node counts (and moments) of every species, as avq gives them; a fast run's weighing shares
// the threads among the chunks of all species at once, and takes the chunks formed ahead.
void avq_all(Sim& s, int qtp, CountsAhead* ahead = nullptr);
// The weight sums of full chunk `chunk` of species isp into its slot (zeros), as the node counts
// form them; it reads the chunk's positions alone.
void weigh_full_chunk(const Sim& s, int isp, int chunk, float* sums);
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
