// Monte Carlo collisions of the charged particles with the neutral gases by the null-collision
// method: each step a fixed fraction of every species, set by the largest collision frequency
// over energy, is picked at random, and one uniform draw per picked particle chooses among the
// real processes and the null process.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "base/constants.h"
#include "collisions/collisions.h"
#include "collisions/mccproc.h"
#include "collisions/somef.h"
#include "driver/ardun.h"
#include "random/distfunc.h"

namespace tesmo {

namespace {

// Largest of sigma(E) times speed(E) [m^3/s] over the 40000 energies 0 to 3999.9 eV; the
// cross-section sum in single precision, the product in double.
template <class F, class V>
float max_sigmav(F sigma, V speed) {
  double best = 0;
  for (int n = 0; n < 40000; n++) {
    const float E = static_cast<float>(n * 0.1);
    const double v = static_cast<double>(sigma(E)) * speed(E);
    if (v > best) best = v;  // a NaN (an infinite cross section at E = 0) never wins
  }
  return static_cast<float>(best);
}

// The same largest value over every float energy up to 4000 eV, for a gas on table sets: its
// look-ups are constant between the breakpoints of their grids, so each piece is worst at its
// largest float energy, which lies within a few float steps below the breakpoint. The maximum
// is rounded up, so that no particle's probability can pass 1.
template <class F, class V>
float max_sigmav_pieces(F sigma, V speed, const std::vector<double>& breaks) {
  double best = 0;
  for (const double b : breaks) {
    float E = static_cast<float>(b);
    for (int u = 0; u < 4; u++) E = std::nextafter(E, 0.0f);
    for (int u = 0; u < 9; u++, E = std::nextafter(E, 8000.0f)) {
      if (E > 4000.0f) break;
      const double v = static_cast<double>(sigma(E)) * speed(E);
      if (v > best) best = v;
    }
  }
  float m = static_cast<float>(best);
  if (static_cast<double>(m) < best) m = std::nextafter(m, 2 * m + 1);
  return m;
}

// Breakpoints of the electron look-ups (elastic 0.01 eV, excitation 0.02 eV and ionization
// 0.1 eV cells, then 1 eV cells rounded to the nearest) and of the ion look-ups (0.0001 eV to
// 0.1 eV, 0.1 eV to 20 eV, then 1 eV cells truncated) [eV].
std::vector<double> electron_breaks() {
  std::vector<double> b;
  for (int k = 1; k <= 1000; k++) b.push_back(k * 0.01);
  for (int k = 1; k <= 1000; k++) b.push_back(k * 0.02);
  for (int k = 1; k <= 200; k++) b.push_back(k * 0.1);
  for (int n = 10; n < 4000; n++) b.push_back(n + 0.5);
  b.push_back(4000);
  return b;
}

std::vector<double> ion_breaks() {
  std::vector<double> b;
  for (int k = 1; k <= 1000; k++) b.push_back(k * 0.0001);
  for (int k = 1; k <= 200; k++) b.push_back(k * 0.1);
  for (int n = 21; n <= 4000; n++) b.push_back(n);
  return b;
}

bool electron_table_set(const Sim& s, int j) {
  return s.Hyd[j] == 5 || s.Hydex[j] == 5 || s.Hydion[j] == 5;
}

// Probability of a test per particle and step; a gas given a negative density (or an
// unbounded cross section on a gas that is absent) is never tested instead of giving a
// negative or undefined share.
float probability(float sigmav, float N, float dt) {
  const float rate_dt = sigmav * N * dt;
  if (!(rate_dt > 0)) return 0.0f;
  return static_cast<float>(1 - std::exp(-static_cast<double>(rate_dt)));
}

// First call: the source region of kind 3 is emptied of gas, then the largest densities,
// collision frequencies and picking probabilities are frozen for the run. The sums call every
// cross section, so the tables (and their files) are built here.
void first_call(Sim& s) {
  Sim::CollisionState& c = s.mccs;
  for (int j = 0; j < s.Nnum; j++) {
    fvec& N = s.Nneut[j];
    if (s.sourcD == 3) {
      const int lo = std::max(static_cast<int>(s.nc2), 0);
      const int hi = std::min(static_cast<int>(static_cast<double>(s.nc3) + 1.0), s.ng - 1);
      for (int n = lo; n <= hi; n++) N[n] = 0;
    }
    c.Nmax[j] = *std::max_element(N.begin(), N.end());
  }
  if (s.ecollisional != 0)
    for (int j = 0; j < s.Nnum; j++) {
      auto total = [&s, j](float E) {
        return sigma1(s, j, E) + sigma2(s, j, E, 0) + sigma3(s, j, E);
      };
      const double m = s.m[s.ecolsp];
      auto speed = [m](float E) {
        return std::sqrt(static_cast<double>(E) * two_e / m);
      };  // [m/s], E [eV]
      c.max_sigmav_e[j] = electron_table_set(s, j)
                              ? max_sigmav_pieces(total, speed, electron_breaks())
                              : max_sigmav(total, speed);
      c.col_prob_e[j] = probability(c.max_sigmav_e[j], c.Nmax[j], s.dt);
      c.ecol_extra[j] = c.ecol_extra_twin[j] = 0.5f;
    }
  for (int a = 0; a < s.Nnum; a++)
    for (int b = 0; b < s.Nnum; b++) {
      if (s.icollisional[a][b] == 0) continue;
      auto total = [&s, a, b](float E) { return sigma4(s, a, b, E) + sigma5(s, a, b, E); };
      // the relative speed at centre-of-mass energy E: the reduced mass is m nimiu
      const double m = s.m[s.icolsp[a]], mu = s.nimiu[a][b];
      auto speed = [m, mu](float E) { return std::sqrt(static_cast<double>(E) * two_e / m / mu); };
      c.max_sigmav_i[a][b] = s.HH[a][b] == 8 ? max_sigmav_pieces(total, speed, ion_breaks())
                                             : max_sigmav(total, speed);
      c.col_prob_i[a][b] = probability(c.max_sigmav_i[a][b], c.Nmax[b], s.dt);
      c.icol_extra[a][b] = c.icol_extra_twin[a][b] = 0.5f;
    }
}

// Exchanges particles i and k of species sp; the picked one (now at k) has not been outside.
inline void swap_particles(Sim& s, int sp, int i, int k) {
  if (s.i_t[sp] == 2) {
    s.c_omt[sp][i] = s.c_omt[sp][k];
    s.c_omt[sp][k] = 0;
  }
  std::swap(s.x[sp][i], s.x[sp][k]);
  std::swap(s.vx[sp][i], s.vx[sp][k]);
  std::swap(s.vy[sp][i], s.vy[sp][k]);
  std::swap(s.vz[sp][i], s.vz[sp][k]);
}

// The particles are picked at random places of arrays far larger than the caches: the
// particle the draw PICK_AHEAD picks from now will pick (if every pick until then is inside)
// is fetched into the cache ahead. Nothing is drawn for it and nothing else changes. (Inlined
// by force: the compiler takes a procedure that only fetches for one without effect and drops
// its calls.)
constexpr int PICK_AHEAD = 12;

[[gnu::always_inline]] inline void prefetch_pick(const Sim& s, int sp, int nnp) {
  std::uint32_t u;
  if (nnp <= PICK_AHEAD || !peek_int32(s.rng, PICK_AHEAD, u)) return;
  const int idx =
      std::min(static_cast<int>(frand_of(u) * static_cast<float>(nnp - PICK_AHEAD)), nnp - 1);
  __builtin_prefetch(&s.x[sp][idx]);
  __builtin_prefetch(&s.vx[sp][idx]);
  __builtin_prefetch(&s.vy[sp][idx]);
  __builtin_prefetch(&s.vz[sp][idx]);
}

struct Picked {
  int first;  // index of the first picked particle; the picked block ends the species
  int count;
};

// Picks the particles of species sp to test: np*P of them on average, the fraction carried
// over in c. Each draw picks uniformly among the particles not yet picked and moves the pick
// to the end of the unpicked range; particles outside the system (gyrating beyond the right
// wall) are drawn again. When the draws keep missing, a count shows whether fewer particles
// lie inside than are still wanted; then all of them are taken.
Picked pick(Sim& s, int sp, float& c, float P) {
  c = c + static_cast<float>(s.np[sp]) * P;
  const int N = static_cast<int>(c);
  c = c - static_cast<float>(N);
  int nnp = s.np[sp];
  const double* x = s.x[sp].data();
  const double xnc = s.xnc;
  int picked = 0;
  long misses = 0;
  while (picked < N && nnp > 0) {
    prefetch_pick(s, sp, nnp);
    int idx = static_cast<int>(frand(s) * static_cast<float>(nnp));
    if (idx > nnp - 1) idx = nnp - 1;  // a draw of exactly 1
    if (x[idx] < xnc) {
      swap_particles(s, sp, idx, --nnp);
      picked++;
      misses = 0;
      continue;
    }
    if (++misses <= std::max(1000, nnp)) continue;
    int inside = 0;
    for (int i = 0; i < nnp; i++) inside += x[i] < xnc;
    if (inside <= N - picked) {
      for (int i = nnp - 1; i >= 0; i--)
        if (x[i] < xnc) swap_particles(s, sp, i, --nnp);
      picked += inside;
      break;
    }
    misses = 0;
  }
  return {nnp, picked};
}

// What the test of each picked electron of block b needs that no test before it can change
// (a test changes its own electron alone, and the electrons it frees go behind the block): the
// energy, the speed, the relative rate del and the cell. They are formed for the whole block
// ahead of the tests, so that their square roots and divisions stand in no test's chain.
void electron_block(Sim& s, int j, int e, Picked b) {
  Sim::CollisionState& c = s.mccs;
  const auto n = static_cast<std::size_t>(b.count);
  if (c.pre_E.size() < n) {
    c.pre_E.resize(n);
    c.pre_vel.resize(n);
    c.pre_del.resize(n);
    c.pre_cell.resize(n);
  }
  const double* x = s.x[e].data();
  const float* N = s.Nneut[j].data();
  const float rate = c.max_sigmav_e[j] * c.Nmax[j], Escale = s.Escale[e], vscale = s.vscale;
  for (int k = 0; k < b.count; k++) {
    const int p = b.first + k;
    const int cell = static_cast<int>(x[p]);
    const float engy = Ep(s, e, p);
    const float vel = static_cast<float>(std::sqrt(static_cast<double>(engy)) + 1e-12);
    c.pre_E[static_cast<std::size_t>(k)] = Escale * engy;
    c.pre_vel[static_cast<std::size_t>(k)] = vel;
    // cross section times del is the probability of a process relative to the largest rate
    c.pre_del[static_cast<std::size_t>(k)] = N[cell] / ((rate / vel) / vscale);
    c.pre_cell[static_cast<std::size_t>(k)] = cell;
  }
}

// Picked electron p (entry k of its block) against gas j: elastic, excitation, ionization or
// nothing.
void electron_test(Sim& s, int j, int e, int p, std::size_t k, Beside* beside) {
  const Sim::CollisionState& c = s.mccs;
  const int cell = c.pre_cell[k];
  float E = c.pre_E[k];  // an excitation takes its energy off before an ionization
  const float vel = c.pre_vel[k], del = c.pre_del[k];
  float r = frand(s);
  r = r - sigma1(s, j, E) * del;
  if (r <= 0) {
    if (beside)
      beside->elastic(elastic_draws(s, j, e, p, E, vel));
    else
      elastic_electron(s, j, e, p, E, vel);
    return;
  }
  r = r - sigma2(s, j, E, 0) * del;
  if (r <= 0) {
    if (excitation(s, j, e, p, cell, E, vel, r, del)) ionization(s, j, e, p, cell, E, vel);
    return;
  }
  if (r - sigma3(s, j, E) * del <= 0) ionization(s, j, e, p, cell, E, vel);
}

// One picked ion of gas j against gas k; true when it left its species (slot p then holds
// another picked ion).
bool ion_test(Sim& s, int j, int k, int sp, int p) {
  const Sim::CollisionState& c = s.mccs;
  const int cell = static_cast<int>(s.x[sp][p]);
  float vn[3];
  fmaxwell(s, &vn[0], &vn[1], &vn[2], s.Tneut[k][cell]);
  float g[3] = {s.vx[sp][p] - vn[0], s.vy[sp][p] - vn[1], s.vz[sp][p] - vn[2]};
  const float g2 = g[0] * g[0] + g[1] * g[1] + g[2] * g[2];
  const float E = s.Escale[sp] * s.nimiu[j][k] * g2;  // centre-of-mass energy
  const float vel = static_cast<float>(std::sqrt(static_cast<double>(g2)) + 1e-14);
  const float del = s.Nneut[k][cell] / (((c.max_sigmav_i[j][k] * c.Nmax[k]) / vel) / s.vscale);
  const float r = frand(s) - sigma4(s, j, k, E) * del;
  if (r <= 0) {
    elastic_ion(s, j, k, sp, p, E, vel, g, vn);
    return false;
  }
  if (r - sigma5(s, j, k, E) * del <= 0) return charge_exchange(s, j, k, sp, p, vn);
  return false;
}

}  // namespace

void add_event(Sim& s, float* prof, double x) {
  const int c = static_cast<int>(x);
  const float f = static_cast<float>(x - c);
  prof[c] += c == 0 ? 2 * (1 - f) : 1 - f;
  prof[c + 1] += c == s.nc - 1 ? 2 * f : f;
}

namespace {

// One pick of a step: the electrons of species sp against gas j (k < 0), or its ions of gas j
// against gas k; `last` when no later pick of the step takes species sp.
struct PickStep {
  int j, k, sp;
  float* extra;  // the carried-over fraction of a particle
  bool last;
};

// The picks of a step in their order. A reflected particle (in the twin of its species)
// collides as its primary species does; an empty twin draws no random number.
std::vector<PickStep> pick_steps(Sim& s) {
  Sim::CollisionState& c = s.mccs;
  const int twin = s.nsp / 2;
  std::vector<PickStep> steps;
  for (int j = 0; j < s.Nnum; j++) {
    if (s.ecollisional != 0)
      for (int t = 0; t < 2; t++)
        steps.push_back(
            {j, -1, s.ecolsp + t * twin, t == 0 ? &c.ecol_extra[j] : &c.ecol_extra_twin[j], true});
    for (int t = 0; t < 2; t++)
      for (int k = 0; k < s.Nnum; k++)
        if (s.icollisional[j][k] != 0)
          steps.push_back({j, k, s.icolsp[j] + t * twin,
                           t == 0 ? &c.icol_extra[j][k] : &c.icol_extra_twin[j][k], true});
  }
  for (std::size_t q = 0; q < steps.size(); q++)
    for (std::size_t r = q + 1; r < steps.size(); r++)
      if (steps[r].sp == steps[q].sp) steps[q].last = false;
  return steps;
}

}  // namespace

void mcc(Sim& s, Beside* beside) {
  Sim::CollisionState& c = s.mccs;
  if (c.init_flag) {
    first_call(s);
    c.init_flag = false;
  }
  const std::vector<PickStep> steps = pick_steps(s);
  // a species no pick takes is only appended to
  if (beside)
    for (int sp = 0; sp < s.nsp; sp++)
      if (std::none_of(steps.begin(), steps.end(), [sp](const PickStep& p) { return p.sp == sp; }))
        beside->settled(sp, s.np[sp]);
  for (const PickStep& st : steps) {
    const float P = st.k < 0 ? c.col_prob_e[st.j] : c.col_prob_i[st.j][st.k];
    // a pick moves the particles, and the tests read their velocities
    if (beside) beside->finished(st.sp);
    Picked b = pick(s, st.sp, *st.extra, P);
    // after its last pick, a species' particles below the picked block stay where they are
    if (beside && st.last) beside->settled(st.sp, b.first);
    if (st.k < 0) {
      // electrons released here are appended behind the block and not tested again
      electron_block(s, st.j, st.sp, b);
      for (int p = b.first; p < b.first + b.count; p++)
        electron_test(s, st.j, st.sp, p, static_cast<std::size_t>(p - b.first), beside);
      if (beside) beside->tests_done();
      continue;
    }
    for (int p = b.first; p < b.first + b.count;) {
      if (ion_test(s, st.j, st.k, st.sp, p))
        b.count--;  // the slot now holds the last picked ion: test it
      else
        p++;
    }
  }
}

}  // namespace tesmo
