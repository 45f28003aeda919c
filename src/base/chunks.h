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

// The node sums of the chunks of several sets of particles, each chunk formed on its own into
// its own slot, in any order and on any thread, and then added in chunk order. Room for a set's
// chunks is made (room) while no thread writes that set's slots.
template <class Sum>
class ChunkSums {
 public:
  ChunkSums(int sets, int ng) : ng_(ng), part_(static_cast<std::size_t>(sets)) {}
  void room(int set, int chunks) { part_[static_cast<std::size_t>(set)].resize(at(chunks), Sum{}); }
  Sum* slot(int set, int chunk) { return part_[static_cast<std::size_t>(set)].data() + at(chunk); }
  // out = the sums of the chunks of the first n particles of the set, added in chunk order; a
  // set of one chunk gives its sums as they are, and a set of none leaves out as it was
  void add_up(int set, int n, Sum* out) const {
    const std::vector<Sum>& p = part_[static_cast<std::size_t>(set)];
    const int nch = chunk_count(n);
    if (nch == 0) return;
    for (int j = 0; j < ng_; j++) {
      Sum sum = p[static_cast<std::size_t>(j)];
      for (int c = 1; c < nch; c++) sum += p[at(c) + static_cast<std::size_t>(j)];
      out[j] = sum;
    }
  }

 private:
  std::size_t at(int chunk) const {
    return static_cast<std::size_t>(chunk) * static_cast<std::size_t>(ng_);
  }
  int ng_;
  std::vector<std::vector<Sum>> part_;
};

// One chunk (or unit) of one set.
struct ChunkItem {
  int set, chunk;
};

// The items c of set k with from[k] <= c < count[k] (chunks or units), in the order item 0 of
// every set, item 1 of every set, and so on.
inline std::vector<ChunkItem> interleaved(int sets, const int* count, const int* from) {
  int most = 0;
  for (int k = 0; k < sets; k++) most = std::max(most, count[k]);
  std::vector<ChunkItem> items;
  for (int c = 0; c < most; c++)
    for (int k = 0; k < sets; k++)
      if (c >= (from ? from[k] : 0) && c < count[k]) items.push_back({k, c});
  return items;
}

// The chunks c of set k (of n[k] particles) with from[k] <= c, in the order chunk 0 of every
// set, chunk 1 of every set, and so on: so shared out, each thread sums about the same part of
// every set as the push before gave it.
inline std::vector<ChunkItem> interleaved_chunks(int sets, const int* n, const int* from) {
  std::vector<int> count(static_cast<std::size_t>(sets));
  for (int k = 0; k < sets; k++) count[static_cast<std::size_t>(k)] = chunk_count(n[k]);
  return interleaved(sets, count.data(), from);
}

// The chunks c >= from[k] of every set k (of n[k] particles) formed into their slots of sums
// on every core: add(k, lo, hi, slot) adds the particles [lo, hi) of set k into ng node sums
// (zeros). The threads share the chunks of all sets, so that they finish together where one
// set's chunks would leave some of them waiting.
template <class Sum, class Add>
void form_chunks(int sets, const int* n, const int* from, ChunkSums<Sum>& sums, const Add& add) {
  long all = 0;
  for (int k = 0; k < sets; k++) {
    sums.room(k, chunk_count(n[k]));
    all += n[k];
  }
  const std::vector<ChunkItem> items = interleaved_chunks(sets, n, from);
  const int total = static_cast<int>(items.size());
#pragma omp parallel for schedule(static) if (all >= PARALLEL_MIN)
  for (int q = 0; q < total; q++) {
    const ChunkItem it = items[static_cast<std::size_t>(q)];
    const ChunkRange r = chunk_range(it.chunk, n[it.set]);
    add(it.set, r.lo, r.hi, sums.slot(it.set, it.chunk));
  }
}

// Node sums of several sets of particles at once (the species of a step): set k has n[k]
// particles, and add(k, lo, hi, sums) adds its particles [lo, hi) into ng node sums (which
// start at zero). The sums of each chunk are formed on their own and added in chunk order into
// out[k], which must hold zeros.
template <class Sum, class Add>
void chunked_node_sums_of(int sets, const int* n, int ng, Sum* const* out, const Add& add) {
  ChunkSums<Sum> sums(sets, ng);
  form_chunks(sets, n, nullptr, sums, add);
  for (int k = 0; k < sets; k++) sums.add_up(k, n[k], out[k]);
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
