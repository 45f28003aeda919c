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

// A phase that forms no sums (the push) shares out its particles in smaller units, so that
// the threads finish together; the unit's size changes no result.
constexpr int UNIT = 1024;  // particles per unit [particles]

inline int unit_count(int n) { return (n + UNIT - 1) / UNIT; }
inline ChunkRange unit_range(int k, int n) { return {k * UNIT, std::min(n, (k + 1) * UNIT)}; }

// Below this many particles a phase stays on one thread: starting the threads would cost more
// than it saves (the results are the same either way).
constexpr int PARALLEL_MIN = 4 * CHUNK;  // [particles]

// Node sums of several sets of particles at once (the species of a step): set k has n[k]
// particles, and add(k, lo, hi, sums) adds its particles [lo, hi) into ng node sums (which
// start at zero). The sums of each chunk are formed on their own and added in chunk order into
// out[k], which must hold zeros; a set of one chunk is added straight into out[k]. The threads
// share the chunks of all sets, so that they finish together where one set's chunks would
// leave some of them waiting; the chunks are taken in the order chunk 0 of every set, chunk
// 1 of every set, and so on, so that each thread sums about the same part of every set as
// the push before gave it.
template <class Sum, class Add>
void chunked_node_sums_of(int sets, const int* n, int ng, Sum* const* out, const Add& add) {
  std::vector<int> first(static_cast<std::size_t>(sets) + 1, 0);  // each set's first chunk
  struct Item {
    int set, chunk;
  };
  std::vector<Item> items;
  long all = 0;
  int most = 0;
  for (int k = 0; k < sets; k++) {
    first[static_cast<std::size_t>(k) + 1] = first[static_cast<std::size_t>(k)] + chunk_count(n[k]);
    most = std::max(most, chunk_count(n[k]));
    all += n[k];
  }
  for (int c = 0; c < most; c++)
    for (int k = 0; k < sets; k++)
      if (c < chunk_count(n[k])) items.push_back({k, c});
  const auto at = [ng](int q) {
    return static_cast<std::size_t>(q) * static_cast<std::size_t>(ng);
  };
  std::vector<Sum> part(at(first[static_cast<std::size_t>(sets)]), Sum{});
  const int total = static_cast<int>(items.size());
#pragma omp parallel for schedule(static) if (all >= PARALLEL_MIN)
  for (int q = 0; q < total; q++) {
    const Item it = items[static_cast<std::size_t>(q)];
    const ChunkRange r = chunk_range(it.chunk, n[it.set]);
    const int slot = first[static_cast<std::size_t>(it.set)] + it.chunk;
    add(it.set, r.lo, r.hi, chunk_count(n[it.set]) == 1 ? out[it.set] : part.data() + at(slot));
  }
  for (int k = 0; k < sets; k++) {
    const int q0 = first[static_cast<std::size_t>(k)], nch = chunk_count(n[k]);
    if (nch <= 1) continue;
    for (int j = 0; j < ng; j++) {
      Sum sum = part[at(q0) + static_cast<std::size_t>(j)];
      for (int c = 1; c < nch; c++) sum += part[at(q0 + c) + static_cast<std::size_t>(j)];
      out[k][j] = sum;
    }
  }
}

// Node sums over n particles: add(lo, hi, sums) adds the particles [lo, hi) into ng node sums,
// as chunked_node_sums_of forms them for one set.
template <class Sum, class Add>
void chunked_node_sums(int n, int ng, Sum* out, const Add& add) {
  Sum* const sums[1] = {out};
  chunked_node_sums_of(1, &n, ng, sums,
                       [&add](int, int lo, int hi, Sum* into) { add(lo, hi, into); });
}

}  // namespace tesmo
