// Fixed chunks of particles for the phases that run on every core. A chunk's size does not
// depend on the thread count, and sums over particles are formed per chunk and then added in
// chunk order, so every result is the same to the bit for any number of threads. A species
// of one chunk is summed exactly as one serial pass sums it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tesmo {

constexpr int CHUNK = 8192;  // particles per chunk [particles]

inline int chunk_count(int n) { return (n + CHUNK - 1) / CHUNK; }

// Particles [lo, hi) of chunk k of n particles.
struct ChunkRange {
  int lo, hi;
};
inline ChunkRange chunk_range(int k, int n) { return {k * CHUNK, std::min(n, (k + 1) * CHUNK)}; }

// Below this many particles a phase stays on one thread: starting the threads would cost more
// than it saves (the results are the same either way).
constexpr int PARALLEL_MIN = 4 * CHUNK;  // [particles]

// Node sums over n particles: add(lo, hi, sums) adds the particles [lo, hi) into ng node sums
// (which start at zero). The sums of each chunk are formed on their own and added in chunk
// order into out, which must hold zeros; one chunk is added straight into out.
template <class Sum, class Add>
void chunked_node_sums(int n, int ng, Sum* out, const Add& add) {
  const int nch = chunk_count(n);
  if (nch <= 1) {
    add(0, n, out);
    return;
  }
  std::vector<Sum> part(static_cast<std::size_t>(nch) * static_cast<std::size_t>(ng), Sum{});
#pragma omp parallel for schedule(static) if (n >= PARALLEL_MIN)
  for (int k = 0; k < nch; k++) {
    const ChunkRange r = chunk_range(k, n);
    add(r.lo, r.hi, part.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(ng));
  }
  for (int j = 0; j < ng; j++) {
    Sum sum = part[static_cast<std::size_t>(j)];
    for (int k = 1; k < nch; k++)
      sum += part[static_cast<std::size_t>(k) * static_cast<std::size_t>(ng) +
                  static_cast<std::size_t>(j)];
    out[j] = sum;
  }
}

}  // namespace tesmo
