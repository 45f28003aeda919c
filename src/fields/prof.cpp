// Node counts and profile moments: linear (cloud-in-cell) weighting of every particle to its
// two nearest nodes, the wall nodes corrected for the half cell they see, and on request the
// mean velocity, temperature, heat fluxes, parallel flow and anisotropy at the nodes.
#include <algorithm>
#include <array>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/chunks.h"
#include "driver/ardun.h"
#include "fields/fields.h"

namespace tesmo {

namespace {

// Where the moments of one call go: the species' own mean-velocity arrays for the full sets,
// the shared scratch arrays for the reduced ones.
struct Moments {
  float* mx;
  float* my;
  float* mz;
  float* Tx;
  float* Qh = nullptr;  // null: no heat fluxes (set 4)
  float* Qtot = nullptr;
  float* T_dif = nullptr;  // null: no anisotropy (sets 2, 3, 4)
};

// The weights of particles [lo, hi) of a chunk added into node sums, descending.
inline void weigh_range(const double* x, double xnc, int lo, int hi, int stride, float* sums) {
  for (int i = hi - 1; i >= lo; i--) {
    const double xi = x[i];
    if (!(xi > 0 && xi < xnc)) continue;
    const int c = static_cast<int>(xi);
    const float w = static_cast<float>(xi - c);
    float* r = sums + (i & 3) * stride;  // stride 0: one sum
    r[c] += 1 - w;
    r[c + 1] += w;
  }
}

// Largest grid on which a chunk keeps four partial node sums [nodes].
constexpr int PARTIAL_SUMS_MAX = 2048;

// The node sums of one chunk: add(acc, stride) adds its particles, particle i from
// acc + (i mod 4) * stride on. Up to PARTIAL_SUMS_MAX nodes into four partial sums, added as
// (p0 + p1) + (p2 + p3) into sums; on a larger grid straight into sums (stride 0).
template <class Sum, class Add>
void partial_sums(int ng, Sum* sums, const Add& add) {
  if (ng > PARTIAL_SUMS_MAX) {
    add(sums, 0);
    return;
  }
  std::vector<Sum> part(4 * static_cast<std::size_t>(ng), Sum{});
  add(part.data(), ng);
  const Sum *p0 = part.data(), *p1 = p0 + ng, *p2 = p1 + ng, *p3 = p2 + ng;
  for (int j = 0; j < ng; j++) sums[j] = (p0[j] + p1[j]) + (p2[j] + p3[j]);
}

// Four single-precision lanes: the sums of one node are added in one instruction, each lane
// rounded exactly as its own scalar sum would be.
typedef float v4 __attribute__((vector_size(16)));
inline v4 splat(float a) { return v4{a, a, a, a}; }

// The particles of one species and the node sums of a pass.
struct Pass {
  const double* x;
  const float *vx, *vy, *vz;
  double xnc;
  v4* acc;         // per node sums: particle i adds to those from acc + (i mod 4) * stride
  int stride;      // nodes between the partial sums, 0 for one sum
  const v4* mean;  // per node {mx, my, mz, 0}: the second pass only
  // lane k of each group of four adds to the partial sums from lane[k] on (set by run_pass:
  // the groups step by four, so a lane keeps its partial sum)
  v4* lane[4] = {};
};

// First pass, one particle: per node the weight and the weighted velocity components,
// {w, w vx, w vy, w vz}.
inline void weigh_one(const Pass& p, int i, int c, float w) {
  const v4 u = {1.0f, p.vx[i], p.vy[i], p.vz[i]};
  v4* a = p.acc + (i & 3) * p.stride;
  a[c] += u * splat(1 - w);
  a[c + 1] += u * splat(w);
}

// Second pass, one particle: the thermal velocity is the particle's velocity less the mean
// interpolated to its position; per node {w d^2, w dx d^2, w v^2 vx,
// w (dx^2 - (dy^2 + dz^2)/2)}, which give the temperature, the heat flux of the thermal
// motion, the total energy flux and the anisotropy.
inline void thermal_one(const Pass& p, int i, int c, float w) {
  const float w0 = 1 - w;
  const float vx = p.vx[i], vy = p.vy[i], vz = p.vz[i];
  const v4 v = {vx, vy, vz, 0.0f};
  const v4 d = (v - p.mean[c] * splat(w0)) - p.mean[c + 1] * splat(w);
  const float dx = d[0], dy = d[1], dz = d[2];
  const float d2 = dx * dx + dy * dy + dz * dz;
  const v4 q = {d2, dx * d2, (vx * vx + vy * vy + vz * vz) * vx, dx * dx - (dy * dy + dz * dz) / 2};
  v4* a = p.acc + (i & 3) * p.stride;
  a[c] += q * splat(w0);
  a[c + 1] += q * splat(w);
}

// Particle i of a pass, if it is between the walls.
template <void (*One)(const Pass&, int, int, float)>
inline void particle(const Pass& p, int i) {
  const double xi = p.x[i];
  if (!(xi > 0 && xi < p.xnc)) return;
  const int c = static_cast<int>(xi);
  One(p, i, c, static_cast<float>(xi - c));
}

#if defined(__SSE2__)
// Groups of four particles: positions, weights and the arithmetic of the thermal velocities
// four lanes at a time, each lane rounded as the scalar code rounds; the node sums are then
// added particle by particle in the scalar order (descending index), so the results are the
// same to the bit.

// Cells and weights of particles i0 .. i0+3 (lane k: particle i0+k); false if one of them is
// on a wall, which the scalar code then handles.
inline bool cells_and_weights(const Pass& p, int i0, int c[4], __m128& w) {
  const __m128d a = _mm_loadu_pd(p.x + i0), b = _mm_loadu_pd(p.x + i0 + 2);
  const __m128d zero = _mm_setzero_pd(), top = _mm_set1_pd(p.xnc);
  const int ina = _mm_movemask_pd(_mm_and_pd(_mm_cmpgt_pd(a, zero), _mm_cmplt_pd(a, top)));
  const int inb = _mm_movemask_pd(_mm_and_pd(_mm_cmpgt_pd(b, zero), _mm_cmplt_pd(b, top)));
  if ((ina & inb) != 3) return false;
  const __m128i ca = _mm_cvttpd_epi32(a), cb = _mm_cvttpd_epi32(b);
  const __m128 wa = _mm_cvtpd_ps(_mm_sub_pd(a, _mm_cvtepi32_pd(ca)));
  const __m128 wb = _mm_cvtpd_ps(_mm_sub_pd(b, _mm_cvtepi32_pd(cb)));
  w = _mm_movelh_ps(wa, wb);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(c), _mm_unpacklo_epi64(ca, cb));
  return true;
}

template <int k>
inline __m128 lane(__m128 a) {
  return _mm_shuffle_ps(a, a, _MM_SHUFFLE(k, k, k, k));
}

// Adds the node sums of lane k: u weighted by 1 - w to node c, by w to node c + 1.
template <int k>
inline void add_lane(v4* acc, const int* c, __m128 u, __m128 w0, __m128 w) {
  __m128* a = reinterpret_cast<__m128*>(acc);
  a[c[k]] = _mm_add_ps(a[c[k]], _mm_mul_ps(u, lane<k>(w0)));
  a[c[k] + 1] = _mm_add_ps(a[c[k] + 1], _mm_mul_ps(u, lane<k>(w)));
}

// Lane k of the four rows becomes row k; the sums of the four particles of a group then go to
// the nodes in descending particle order, each to its partial sum.
inline void add_rows(const Pass& p, const int* c, __m128 r0, __m128 r1, __m128 r2, __m128 r3,
                     __m128 w0, __m128 w) {
  _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
  add_lane<3>(p.lane[3], c, r3, w0, w);
  add_lane<2>(p.lane[2], c, r2, w0, w);
  add_lane<1>(p.lane[1], c, r1, w0, w);
  add_lane<0>(p.lane[0], c, r0, w0, w);
}

inline void weigh_four(const Pass& p, int i0, const int* c, __m128 w) {
  const __m128 w0 = _mm_sub_ps(_mm_set1_ps(1.0f), w);
  add_rows(p, c, _mm_set1_ps(1.0f), _mm_loadu_ps(p.vx + i0), _mm_loadu_ps(p.vy + i0),
           _mm_loadu_ps(p.vz + i0), w0, w);
}

inline void thermal_four(const Pass& p, int i0, const int* c, __m128 w) {
  const __m128 w0 = _mm_sub_ps(_mm_set1_ps(1.0f), w);
  const __m128 X = _mm_loadu_ps(p.vx + i0), Y = _mm_loadu_ps(p.vy + i0),
               Z = _mm_loadu_ps(p.vz + i0);
  const __m128* mean = reinterpret_cast<const __m128*>(p.mean);
  // the means at the left and right node of each particle, by component
  __m128 mx = mean[c[0]], my = mean[c[1]], mz = mean[c[2]], m3 = mean[c[3]];
  _MM_TRANSPOSE4_PS(mx, my, mz, m3);
  __m128 nx = mean[c[0] + 1], ny = mean[c[1] + 1], nz = mean[c[2] + 1], n3 = mean[c[3] + 1];
  _MM_TRANSPOSE4_PS(nx, ny, nz, n3);
  const __m128 dx = _mm_sub_ps(_mm_sub_ps(X, _mm_mul_ps(mx, w0)), _mm_mul_ps(nx, w));
  const __m128 dy = _mm_sub_ps(_mm_sub_ps(Y, _mm_mul_ps(my, w0)), _mm_mul_ps(ny, w));
  const __m128 dz = _mm_sub_ps(_mm_sub_ps(Z, _mm_mul_ps(mz, w0)), _mm_mul_ps(nz, w));
  const __m128 dx2 = _mm_mul_ps(dx, dx), dy2 = _mm_mul_ps(dy, dy), dz2 = _mm_mul_ps(dz, dz);
  const __m128 d2 = _mm_add_ps(_mm_add_ps(dx2, dy2), dz2);
  const __m128 v2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(X, X), _mm_mul_ps(Y, Y)), _mm_mul_ps(Z, Z));
  // halving is exact, so the product by 0.5 is the quotient by 2 of the scalar code
  const __m128 a = _mm_sub_ps(dx2, _mm_mul_ps(_mm_add_ps(dy2, dz2), _mm_set1_ps(0.5f)));
  add_rows(p, c, d2, _mm_mul_ps(dx, d2), _mm_mul_ps(v2, X), a, w0, w);
}

// The particles [lo, hi) of a pass, in descending order.
template <void (*One)(const Pass&, int, int, float),
          void (*Four)(const Pass&, int, const int*, __m128)>
void run_pass(const Pass& pass, int lo, int hi) {
  Pass p = pass;
  for (int k = 0; k < 4; k++) p.lane[k] = p.acc + ((hi - 4 + k) & 3) * p.stride;
  int i = hi - 1;
  for (; i >= lo + 3; i -= 4) {
    alignas(16) int c[4];
    __m128 w;
    if (cells_and_weights(p, i - 3, c, w)) {
      Four(p, i - 3, c, w);
    } else {
      for (int k = i; k > i - 4; k--) particle<One>(p, k);
    }
  }
  for (; i >= lo; i--) particle<One>(p, i);
}

void weigh_velocities(const Pass& p, int lo, int hi) { run_pass<weigh_one, weigh_four>(p, lo, hi); }
void thermal(const Pass& p, int lo, int hi) { run_pass<thermal_one, thermal_four>(p, lo, hi); }
#else
void weigh_velocities(const Pass& p, int lo, int hi) {
  for (int i = hi - 1; i >= lo; i--) particle<weigh_one>(p, i);
}
void thermal(const Pass& p, int lo, int hi) {
  for (int i = hi - 1; i >= lo; i--) particle<thermal_one>(p, i);
}
#endif

#if defined(__SSE2__)
// The weights of particles [lo, hi), descending, four at a time: the cells and weights of a
// group come from cells_and_weights, and each particle adds to its own partial sum as
// weigh_range adds, so the sums are the same to the bit.
void weigh_chunk(const double* x, double xnc, int lo, int hi, int stride, float* sums) {
  const Pass p{x, nullptr, nullptr, nullptr, xnc, nullptr, 0, nullptr};
  int i = hi - 1;
  // the groups step by four, so lane k of every group adds to the same partial sum
  float* r[4];
  for (int k = 0; k < 4; k++) r[k] = sums + ((i - 3 + k) & 3) * stride;
  for (; i >= lo + 3; i -= 4) {
    alignas(16) int c[4];
    __m128 w;
    if (!cells_and_weights(p, i - 3, c, w)) {
      weigh_range(x, xnc, i - 3, i + 1, stride, sums);
      continue;
    }
    alignas(16) float wl[4], wl0[4];
    _mm_store_ps(wl, w);
    _mm_store_ps(wl0, _mm_sub_ps(_mm_set1_ps(1.0f), w));
    r[3][c[3]] += wl0[3];
    r[3][c[3] + 1] += wl[3];
    r[2][c[2]] += wl0[2];
    r[2][c[2] + 1] += wl[2];
    r[1][c[1]] += wl0[1];
    r[1][c[1] + 1] += wl[1];
    r[0][c[0]] += wl0[0];
    r[0][c[0] + 1] += wl[0];
  }
  weigh_range(x, xnc, lo, i + 1, stride, sums);
}
#else
void weigh_chunk(const double* x, double xnc, int lo, int hi, int stride, float* sums) {
  weigh_range(x, xnc, lo, hi, stride, sums);
}
#endif

// The weight sums of particles [lo, hi) of one chunk, in the partial sums weigh keeps.
void weigh_sums(const double* x, double xnc, int ng, int lo, int hi, float* sums) {
  partial_sums(ng, sums, [&](float* acc, int stride) { weigh_chunk(x, xnc, lo, hi, stride, acc); });
}

// Raw weight sums at the nodes, in chunks of particles on every core. A particle on a wall is
// not counted. On a grid of up to 2048 nodes a chunk keeps four partial sums, particle i going
// to sum i mod 4: neighbours in the particle order often share a node, and one sum would
// make each wait for the addition of the one before it. A larger grid keeps one.
void weigh(Sim& s, int isp, float* rho) {
  const double* x = s.x[isp].data();
  const double xnc = s.xnc;
  const int ng = s.nc + 1;
  chunked_node_sums(s.np[isp], ng, rho, [x, xnc, ng](int lo, int hi, float* sums) {
    weigh_sums(x, xnc, ng, lo, hi, sums);
  });
}

// The raw weight sums of every species into its srho, each to the bit as weigh forms it; the
// threads share the chunks of all species. The first ahead->formed[isp] chunks of each species
// were formed before (while the neutral collisions ran), and the rest are formed here.
void weigh_all(Sim& s, CountsAhead* ahead) {
  const int ng = s.nc + 1, nsp = s.nsp;
  CountsAhead none(nsp, ng);
  CountsAhead& a = ahead ? *ahead : none;
  const double xnc = s.xnc;
  form_chunks(nsp, s.np.data(), a.formed.data(), a.sums,
              [&s, xnc, ng](int isp, int lo, int hi, float* sums) {
                weigh_sums(s.x[isp].data(), xnc, ng, lo, hi, sums);
              });
  for (int isp = 0; isp < nsp; isp++) a.sums.add_up(isp, s.np[isp], s.srho[isp].data());
}

// The moment sums of one species: its particles and, per node, the sums of the pass and the
// means.
struct SpeciesPass {
  std::vector<v4> acc, mean;
  Pass p;
  SpeciesPass(const Sim& s, int isp)
      : acc(static_cast<std::size_t>(s.nc + 1), splat(0)),
        mean(static_cast<std::size_t>(s.nc + 1), splat(0)),
        p{s.x[isp].data(),
          s.vx[isp].data(),
          s.vy[isp].data(),
          s.vz[isp].data(),
          s.xnc,
          acc.data(),
          0,
          mean.data()} {}
};

// A pass over the particles of several species in chunks on every core, the threads sharing
// the chunks of them all; each species' node sums into its acc (zeros). A chunk keeps four
// partial sums on the grids weigh keeps them for, so that the weight sums are those of weigh
// to the bit.
template <void (*Range)(const Pass&, int, int)>
void chunked_passes(std::vector<SpeciesPass>& sp, const int* n, int ng) {
  std::vector<v4*> out;
  for (SpeciesPass& a : sp) out.push_back(a.acc.data());
  chunked_node_sums_of(static_cast<int>(sp.size()), n, ng, out.data(),
                       [&sp, ng](int k, int lo, int hi, v4* sums) {
                         partial_sums(ng, sums, [&](v4* acc, int stride) {
                           Pass q = sp[static_cast<std::size_t>(k)].p;
                           q.acc = acc;
                           q.stride = stride;
                           Range(q, lo, hi);
                         });
                       });
}

// Where the moments of species isp go: the full sets 1 and 2 into the species' own mean
// velocities, the reduced sets 3 (movie) and 4 (multi-step ionization) into shared scratch
// means, set 3 with the heat fluxes, set 4 the temperature alone.
Moments moments_of(Sim& s, int isp, int q) {
  if (q == 1 || q == 2)
    return {s.Vx[isp].data(),
            s.Vy[isp].data(),
            s.Vz[isp].data(),
            s.Tx[isp].data(),
            s.Qh[isp].data(),
            s.Qtot[isp].data(),
            q == 1 ? s.T_dif[isp].data() : nullptr};
  Moments m{s.Vxef.data(), s.Vyef.data(), s.Vzef.data(), s.Tx[isp].data()};
  if (q == 3) {
    m.Qh = s.Qh[isp].data();
    m.Qtot = s.Qtot[isp].data();
  }
  return m;
}

// Thermal sums to eV per particle; an empty node has temperature 0.
void normalise_temperature(const Sim& s, int isp, const float* rho, int j, const Moments& m) {
  if (rho[j] <= 1e-10f) {
    m.Tx[j] = 0;
    if (m.T_dif) m.T_dif[j] = 0;
  } else {
    m.Tx[j] *= s.Tscale[isp] / rho[j];
    if (m.T_dif) m.T_dif[j] *= 2 * s.Escale[isp] / rho[j];
  }
}

// The moments of species isp from its sums: the full sets give the flow along the field in
// cells per step, set 3 in m/s.
void finish_moments(Sim& s, int isp, int q, const float* rho, const Moments& m) {
  const int nc = s.nc;
  if (q == 1 || q == 2) {
    float* Vpar = s.Vpar[isp].data();
    const float Qscale = s.Qscale[isp];
    for (int j = nc; j >= 0; j--) {
      if (s.bmag > 0) Vpar[j] = s.sn * m.mz[j] + m.mx[j] * s.cs;
      m.Qtot[j] *= Qscale;
      m.Qh[j] *= Qscale;
      normalise_temperature(s, isp, rho, j, m);
    }
    return;
  }
  float* Vpar = q == 3 ? s.Vpar[isp].data() : nullptr;
  for (int j = 0; j <= nc; j++) {
    if (q == 3) {
      Vpar[j] = s.bmag <= 0 ? s.vscale * m.mx[j] : s.vscale * (s.sn * m.mz[j] + m.mx[j] * s.cs);
      m.Qtot[j] *= s.Qscale[isp];
      m.Qh[j] *= s.Qscale[isp];
    }
    normalise_temperature(s, isp, rho, j, m);
  }
}

// The moments (set q) of the species [first, end), both passes over all of them at once; the
// raw weight sums go into their srho. The velocity sums become means where the node holds any
// weight, an empty node has mean 0; the thermal velocity is taken against the mean
// interpolated to the particle.
void moments(Sim& s, int first, int end, int q) {
  const int ng = s.nc + 1;
  std::vector<SpeciesPass> sp;
  sp.reserve(static_cast<std::size_t>(end - first));  // the passes point into their sums
  for (int isp = first; isp < end; isp++) sp.emplace_back(s, isp);
  const int* n = s.np.data() + first;
  chunked_passes<weigh_velocities>(sp, n, ng);
  for (int isp = first; isp < end; isp++) {
    SpeciesPass& a = sp[static_cast<std::size_t>(isp - first)];
    float* rho = s.srho[isp].data();
    for (int j = 0; j < ng; j++) {
      const v4 u = a.acc[static_cast<std::size_t>(j)];
      rho[j] = u[0];
      if (!(u[0] <= 1e-10f))
        a.mean[static_cast<std::size_t>(j)] = v4{u[1] / u[0], u[2] / u[0], u[3] / u[0], 0.0f};
      a.acc[static_cast<std::size_t>(j)] = splat(0);
    }
  }
  chunked_passes<thermal>(sp, n, ng);
  // species by species: the reduced sets share their means
  for (int isp = first; isp < end; isp++) {
    const SpeciesPass& a = sp[static_cast<std::size_t>(isp - first)];
    const Moments m = moments_of(s, isp, q);
    for (int j = 0; j < ng; j++) {
      const v4 mean = a.mean[static_cast<std::size_t>(j)], acc = a.acc[static_cast<std::size_t>(j)];
      m.mx[j] = mean[0];
      m.my[j] = mean[1];
      m.mz[j] = mean[2];
      m.Tx[j] = acc[0];
      if (m.Qh) m.Qh[j] = acc[1];
      if (m.Qtot) m.Qtot[j] = acc[2];
      if (m.T_dif) m.T_dif[j] = acc[3];
    }
    finish_moments(s, isp, q, s.srho[isp].data(), m);
  }
}

// The particles of each species standing in the cells of the two probes, in ascending order
// ([species][probe]), for the probe temperatures of a fast run.
using ProbeLists = std::array<std::vector<int>, 2>;  // [probe] particle indices
using ProbeCells = std::vector<ProbeLists>;

// The probe cells' particles of the species [first, end): one pass over the positions on every
// core, the threads sharing the chunks of all the species; each chunk lists its own, and the
// lists are joined in chunk order.
ProbeCells in_probe_cells(const Sim& s, int first, int end) {
  const int sets = end - first;
  const int* n = s.np.data() + first;
  const std::vector<ChunkItem> items = interleaved_chunks(sets, n, nullptr);
  const int total = static_cast<int>(items.size());
  ProbeCells part(items.size());  // per chunk
  long all = 0;
  for (int k = 0; k < sets; k++) all += n[k];
  const int c0 = s.potpos[0], c1 = s.potpos[1];
#pragma omp parallel for schedule(static) if (all >= PARALLEL_MIN)
  for (int q = 0; q < total; q++) {
    const ChunkItem it = items[static_cast<std::size_t>(q)];
    const double* x = s.x[first + it.set].data();
    const ChunkRange r = chunk_range(it.chunk, n[it.set]);
    auto& lists = part[static_cast<std::size_t>(q)];
    for (int i = r.lo; i < r.hi; i++) {
      const int c = static_cast<int>(x[i]);
      if (c == c0) lists[0].push_back(i);
      if (c == c1) lists[1].push_back(i);
    }
  }
  // the chunks of a species come in ascending order among the items
  ProbeCells cells(static_cast<std::size_t>(sets));
  for (std::size_t q = 0; q < items.size(); q++)
    for (int k = 0; k < 2; k++) {
      std::vector<int>& to = cells[static_cast<std::size_t>(items[q].set)][k];
      to.insert(to.end(), part[q][k].begin(), part[q][k].end());
    }
  return cells;
}

// Temperature in the cell of a probe from the particles in that cell alone (listed in
// ascending order) [eV], 0 if empty.
float cell_temperature(const Sim& s, int isp, const std::vector<int>& in_cell) {
  const float* vx = s.vx[isp].data();
  const float* vy = s.vy[isp].data();
  const float* vz = s.vz[isp].data();
  float sx = 0, sy = 0, sz = 0, count = 0;
  for (const int i : in_cell) {
    sx += vx[i];
    sy += vy[i];
    sz += vz[i];
    count += 1;
  }
  if (!(count > 0.5f)) return 0;
  const float mx = sx / count, my = sy / count, mz = sz / count;
  float d2 = 0;
  for (const int i : in_cell) {
    const float dx = vx[i] - mx, dy = vy[i] - my, dz = vz[i] - mz;
    d2 += dx * dx + dy * dy + dz * dz;
  }
  return s.Tscale[isp] * d2 / count;
}

// Whether set q takes the probe temperatures from the particles of the probe cells.
bool probes_from_cells(const Sim& s, int q) { return q == 0 && s.Ef_flag; }

// cells: the particles of the probe cells of this species, when probes_from_cells.
void probe_temperatures(Sim& s, int isp, int q, const ProbeLists* cells) {
  if (q == 1 || q == 2 || ((q == 3 || q == 4) && s.Ef_flag)) {
    s.Tlhs_temp[isp] += s.Tx[isp][s.potpos[0]];
    s.Trhs_temp[isp] += s.Tx[isp][s.potpos[1]];
  } else if (probes_from_cells(s, q)) {
    s.Tlhs_temp[isp] += cell_temperature(s, isp, (*cells)[0]);
    s.Trhs_temp[isp] += cell_temperature(s, isp, (*cells)[1]);
  }
}

}  // namespace

namespace {

// The raw weight sums of species isp to node counts: the wall-node rule and the weight divisor;
// and the probe temperatures (cells: the particles of its probe cells, where they count).
void finish_counts(Sim& s, int isp, int qtp, const ProbeLists* cells) {
  float* rho = s.srho[isp].data();
  const int nc = s.nc;
  if (s.reflux != 3) {
    // a wall node collects from one cell only; a reflecting wall is a mirror, so its node
    // gets as much again from the image side
    rho[0] *= 2;
    rho[nc] *= 2;
  } else {
    rho[0] = rho[0] + rho[nc];  // the periodic seam: both end nodes are one node
    rho[nc] = rho[0];
  }
  probe_temperatures(s, isp, qtp, cells);
  const float wt = static_cast<float>(s.wt[isp]);
  for (int j = 0; j <= nc; j++) rho[j] /= wt;
}

}  // namespace

void avq(Sim& s, int isp, int qtp) {
  float* rho = s.srho[isp].data();
  const int nc = s.nc;
  for (int j = 0; j <= nc; j++) rho[j] = 0;
  // the moments use the raw weight sums, before the wall-node rule and the weight divisor
  if (qtp >= 1 && qtp <= 4)
    moments(s, isp, isp + 1, qtp);
  else
    weigh(s, isp, rho);
  const ProbeCells cells =
      probes_from_cells(s, qtp) ? in_probe_cells(s, isp, isp + 1) : ProbeCells(1);
  finish_counts(s, isp, qtp, cells.data());
}

void weigh_full_chunk(const Sim& s, int isp, int chunk, float* sums) {
  // the particle count may be changing on another thread, and a full chunk does not need it
  const int lo = chunk * CHUNK;
  weigh_sums(s.x[isp].data(), s.xnc, s.nc + 1, lo, lo + CHUNK, sums);
}

void avq_all(Sim& s, int qtp, CountsAhead* ahead) {
  if (qtp < 0 || qtp > 4) {
    for (int isp = 0; isp < s.nsp; isp++) avq(s, isp, qtp);
    return;
  }
  for (int isp = 0; isp < s.nsp; isp++) std::fill_n(s.srho[isp].data(), s.nc + 1, 0.0f);
  if (qtp == 0)
    weigh_all(s, ahead);
  else
    moments(s, 0, s.nsp, qtp);
  const ProbeCells cells = probes_from_cells(s, qtp) ? in_probe_cells(s, 0, s.nsp)
                                                     : ProbeCells(static_cast<std::size_t>(s.nsp));
  for (int isp = 0; isp < s.nsp; isp++)
    finish_counts(s, isp, qtp, &cells[static_cast<std::size_t>(isp)]);
}

}  // namespace tesmo
