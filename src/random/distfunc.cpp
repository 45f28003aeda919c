// Velocity samplers: the component along the distinguished direction comes from an
// inverse-cumulative table, the two others from a two-dimensional Gaussian drawn by magnitude
// and angle. Velocities are in cells per step; thermal speeds are standard deviations.
#include "random/distfunc.h"

#include <sys/mman.h>

#include <cmath>
#include <cstdint>

#include "base/constants.h"
#include "driver/ardun.h"

namespace tesmo {

namespace {

// A fine sampling table of NTABLE floats (8 MiB) is read at random positions, so nearly every
// draw misses the cache and the page tables; asking for huge pages before the table is first
// written removes most of the page-table misses. Only a hint: the values are the same.
void fine_table(std::vector<float>& t) {
  t.reserve(NTABLE);
  constexpr std::uintptr_t kHugePage = 2u << 20;
  const auto begin = reinterpret_cast<std::uintptr_t>(t.data());
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (begin + NTABLE * sizeof(float)) & ~(kHugePage - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
  t.resize(NTABLE);
}

// Perpendicular pair of a Gaussian with thermal speed vt: magnitude and angle.
struct Pair {
  double vmag;
  float theta;
  double a() const { return std::sin(static_cast<double>(theta)) * vmag; }
  double b() const { return std::cos(static_cast<double>(theta)) * vmag; }
};

Pair perpendicular(Sim& s, float vt) {
  float u1 = frand(s);
  double vmag = std::sqrt(2 * std::fabs(std::log(static_cast<double>(u1) + 1e-200))) *
                static_cast<double>(vt);
  float u2 = frand(s);
  return {vmag, static_cast<float>(static_cast<double>(u2) * two_pi)};
}

// Rotates the field-aligned draw into the wall frame and adds the wall-frame drifts.
void finish(Sim& s, float* vx, float* vy, float* vz, float vpar, const Pair& p, float v0x,
            float v0z, float Rcs, float Rsn) {
  if (s.bmag > 0) {
    float vc = static_cast<float>(p.b());
    *vx = vpar * Rcs - vc * Rsn + v0x;
    *vy = static_cast<float>(p.a());
    *vz = vpar * Rsn + vc * Rcs + v0z;
  } else {
    *vx = vpar + v0x;
    *vy = static_cast<float>(p.a());
    *vz = static_cast<float>(static_cast<double>(v0z) + p.b());
  }
}

// Flux-weighted drifting tables of every species that enters through wall w, scaled by its
// thermal speed (and mirrored for the right wall). The unit table depends only on the drift in
// thermal speeds, so a species with the same drift as the one before (every twin) reuses it.
void build_wall_tables(Sim& s, int w, fmat& tables, float sign) {
  std::vector<float> scratch(NTABLE);
  bool have = false;
  float have_v0 = 0;
  for (int i = 0; i < s.nsp; i++) {
    float vt = s.vnpart[i][w];
    if (!(vt > 0)) continue;
    float v0 = s.vnpar0[i][w] / vt;
    if (!have || v0 != have_v0) rdist(0.0f, v0 + 5.0f, NTABLE, scratch.data(), 2, v0);
    have = true;
    have_v0 = v0;
    float scale = sign * vt;
    float* t = tables[i].data();
    for (int j = 0; j < NTABLE; j++) t[j] = scratch[j] * scale;
  }
}

void wall_sample(Sim& s, float* vx, float* vy, float* vz, int iisp, int w) {
  const float vt = s.vnpart[iisp][w];
  if (vt > 0) {
    int& init = w == 0 ? s.samplers.init_vmaxwell0 : s.samplers.init_vmaxwell1;
    fmat& tables = w == 0 ? s.parvell : s.parvelr;
    if (init) {
      build_wall_tables(s, w, tables, w == 0 ? 1.0f : -1.0f);
      init = 0;
    }
    *vx = tables[iisp][table_index(frand(s), NTABLE)];
  } else {
    *vx = w == 0 ? s.vnpar0[iisp][0] : -s.vnpar0[iisp][1];  // a cold beam
  }
  Pair p = perpendicular(s, s.vnperpt[iisp][w]);
  *vy = static_cast<float>(p.a());
  *vz = static_cast<float>(static_cast<double>(s.vnperp0[iisp][w]) + p.b());
}

}  // namespace

void maxwelli(Sim& s, float* vx, float* vy, float* vz, float vtpar, float vtperp, float v0x,
              float v0z, int R, float Rcs, float Rsn) {
  SamplerTables& t = s.samplers;
  if (t.init_maxwelli) {
    fine_table(t.maxwelli_table);
    rdist(-5.0f, 5.0f, NTABLE, t.maxwelli_table.data(), 1, 0.0f);
    t.init_maxwelli = 0;
  }
  // the table is far larger than the caches: its entry is fetched while the perpendicular
  // part is drawn
  __builtin_prefetch(&t.maxwelli_table[static_cast<std::size_t>(R)]);
  Pair p = perpendicular(s, vtperp);
  float vpar = t.maxwelli_table[R] * vtpar;
  finish(s, vx, vy, vz, vpar, p, v0x, v0z, Rcs, Rsn);
}

void maxwell(Sim& s, float* vx, float* vy, float* vz, float vtpar, float vtperp, float v0x,
             float v0z, int R, float Rcs, float Rsn, int ii) {
  SamplerTables& t = s.samplers;
  if (t.init_maxwell) {
    fine_table(t.maxwell_table);
    rdist(-5.0f, 0.0f, NTABLE, t.maxwell_table.data(), 1, 0.0f);  // entries <= 0
    t.init_maxwell = 0;
  }
  __builtin_prefetch(&t.maxwell_table[static_cast<std::size_t>(R)]);  // as in maxwelli
  Pair p = perpendicular(s, vtperp);
  if (ii == 0) ii = frand(s) > 0.5f ? -1 : 1;
  float vpar = (static_cast<float>(-ii) * vtpar) * t.maxwell_table[R];  // the sign of ii
  finish(s, vx, vy, vz, vpar, p, v0x, v0z, Rcs, Rsn);
}

void fmaxwell(Sim& s, float* vx, float* vy, float* vz, float vtpar) {
  SamplerTables& t = s.samplers;
  if (t.init_fmaxwell) {
    t.fmaxwell_table.resize(1024);
    rdist(-5.0f, 0.0f, 512, t.fmaxwell_table.data(), 1, 0.0f);
    for (int i = 512; i < 1024; i++) t.fmaxwell_table[i] = -t.fmaxwell_table[1023 - i];
    t.init_fmaxwell = 0;
  }
  int ix = table_index(frand(s), 1024);
  int iy = table_index(frand(s), 1024);
  int iz = table_index(frand(s), 1024);
  *vx = t.fmaxwell_table[ix] * vtpar;
  *vy = t.fmaxwell_table[iy] * vtpar;
  *vz = t.fmaxwell_table[iz] * vtpar;
}

void vmaxwell0(Sim& s, float* vx, float* vy, float* vz, int iisp) {
  wall_sample(s, vx, vy, vz, iisp, 0);
}

void vmaxwell1(Sim& s, float* vx, float* vy, float* vz, int iisp) {
  wall_sample(s, vx, vy, vz, iisp, 1);
}

void secdist(Sim& s, float* vx, float* vy, float* vz, int injtype) {
  if (s.samplers.init_secdist) {
    for (int t = 0; t <= s.inj_max; t++)
      rdist(0.0f, 5.0f, NTABLE, s.parvels[t].data(), injtype + 2, 0.0f);
    s.samplers.init_secdist = 0;
  }
  *vx = s.parvels[injtype][table_index(frand(s), NTABLE)];
  Pair p = perpendicular(s, 1.0f);
  *vy = static_cast<float>(p.a());
  *vz = static_cast<float>(p.b());
}

}  // namespace tesmo
