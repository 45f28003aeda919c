// Binary Coulomb collisions: the particles of a species are drawn in random order, and within
// each cell the first and second drawn collide, then the third and fourth, and so on; then the
// k-th drawn particle of species 0 in a cell meets the k-th of species 1. Each pair's relative
// velocity turns by a random angle whose mean square is the cell coefficient over the cube of
// the relative speed; the coefficients already hold the interval cc_step*dt, so one call stands
// for cc_step steps of collisions.
// Each pass pairs the particles and draws every collision's random numbers in the one stream's
// order on one thread; the turns themselves, which draw nothing, run on the other threads
// beside the drawing (on a few threads) or follow it on every core.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>

#include "base/chunks.h"
#include "base/constants.h"
#include "base/relay.h"
#include "collisions/collisions.h"
#include "collisions/rotate.h"
#include "driver/ardun.h"
#include "random/prest.h"

namespace tesmo {

namespace {

// The relative velocity of a pair: each difference in single precision, the rest in double.
struct Relative {
  double ux, uy, uz;
  double U2;  // |u|^2
};

inline Relative relative(float vx1, float vy1, float vz1, float vx2, float vy2, float vz2) {
  const double ux = vx1 - vx2, uy = vy1 - vy2, uz = vz1 - vz2;
  return {ux, uy, uz, ux * ux + uy * uy + uz * uz};
}

// The polar angle of the turn for the variate R, before the cap.
inline double deflection(const Relative& u, float coef, double R) {
  // a cell whose coefficient is 0 deflects nothing, also when R = 0 makes |ln R| infinite
  const double strength = coef == 0 ? 0.0 : std::fabs(std::log(R)) * static_cast<double>(coef);
  const double U = std::sqrt(u.U2);
  return std::sqrt(strength / (U * U * U + 1e-200));
}

// Whether the deflection of R certainly stays within the cap, decided without the logarithm:
// for R in [2^k, 2^(k+1)) |ln R| is at most -k ln 2, and the margin of 1e-6 holds every rounding
// of the exact test by far. False leaves the decision to the exact test.
inline bool within_cap(const Relative& u, float coef, float R) {
  constexpr double ln2 = 0.6931471805599453;
  constexpr double cap4 = half_pi_10 * half_pi_10 * half_pi_10 * half_pi_10 * (1 - 1e-6);
  std::uint32_t bits;
  std::memcpy(&bits, &R, sizeof bits);
  const int field = static_cast<int>(bits >> 23 & 0xffU);  // R's biased exponent
  if (!(coef > 0) || field == 0 || !(u.U2 >= 1e-40 && u.U2 <= 1e40)) return false;
  const double most = (127 - field) * ln2 * static_cast<double>(coef);  // of |ln R| coef
  return most * most < cap4 * u.U2 * u.U2 * u.U2;  // the squares of strength < cap^2 U^3
}

// The random part of one collision, in the stream's order: the azimuth, then R, and beyond a
// right angle, where the small-angle law means nothing, a third variate for an isotropic turn.
using Draws = CoulombRecord::Draws;

inline Draws draw(Sim& s, const Relative& u, float coef) {
  Draws d;
  d.phi = static_cast<float>(two_pi * static_cast<double>(frand(s)));
  d.R = frand(s);
  d.iso = -1;
  if (!within_cap(u, coef, d.R) && deflection(u, coef, d.R) > half_pi_10) d.iso = frand(s);
  return d;
}

inline double polar_angle(const Relative& u, float coef, const Draws& d) {
  return d.iso < 0 ? deflection(u, coef, d.R) : static_cast<double>(d.iso) * half_pi_10;
}

// The pair's relative velocity u turned by chi at azimuth phi; each particle follows the turn
// by its mass fraction, so the pair's momentum is unchanged.
inline void apply_turn(float* vx1, float* vy1, float* vz1, float* vx2, float* vy2, float* vz2,
                       float m1, float m2, const Relative& u, double chi, float phi) {
  const double up = std::sqrt(u.ux * u.ux + u.uy * u.uy);
  const double d = std::cos(chi) - 1, sc = std::sin(chi);
  const double cp = std::cos(static_cast<double>(phi)), sp = std::sin(static_cast<double>(phi));
  double dx, dy, dz;  // change of the relative velocity turned by chi at azimuth phi
  if (up == 0) {
    dx = sc * cp * u.uz;
    dy = sc * sp * u.uz;
    dz = d * u.uz;
  } else {
    const Turned t = turn(u.ux, u.uy, u.uz, up, std::sqrt(u.U2), d, cp, sp, sc);
    dx = t.x;
    dy = t.y;
    dz = t.z;
  }
  *vx1 = static_cast<float>(static_cast<double>(*vx1) + static_cast<double>(m1) * dx);
  *vy1 = static_cast<float>(static_cast<double>(*vy1) + static_cast<double>(m1) * dy);
  *vz1 = static_cast<float>(static_cast<double>(*vz1) + static_cast<double>(m1) * dz);
  *vx2 = static_cast<float>(static_cast<double>(*vx2) - static_cast<double>(m2) * dx);
  *vy2 = static_cast<float>(static_cast<double>(*vy2) - static_cast<double>(m2) * dy);
  *vz2 = static_cast<float>(static_cast<double>(*vz2) - static_cast<double>(m2) * dz);
}

}  // namespace

void ccvel(Sim& s, float* vx1, float* vy1, float* vz1, float* vx2, float* vy2, float* vz2, float m1,
           float m2, float coef) {
  const Relative u = relative(*vx1, *vy1, *vz1, *vx2, *vy2, *vz2);
  const Draws d = draw(s, u, coef);
  apply_turn(vx1, vy1, vz1, vx2, vy2, vz2, m1, m2, u, polar_angle(u, coef, d), d.phi);
}

namespace {

using Member = CoulombRecord::Member;

// The copies of species isp's particles for the pairing, in particle order: the random order
// moves whole copies, so it reads one cache line per particle drawn instead of one in each of
// four arrays and one of the order's own.
void gather(Sim& s, int isp, std::vector<Member>& m) {
  const int np = s.np[isp];
  m.resize(static_cast<std::size_t>(np));
  const double* x = s.x[isp].data();
  const float *vx = s.vx[isp].data(), *vy = s.vy[isp].data(), *vz = s.vz[isp].data();
  const double xnc = s.xnc;
#pragma omp parallel for schedule(static) if (np >= PARALLEL_MIN)
  for (int p = 0; p < np; p++) {
    Member& a = m[static_cast<std::size_t>(p)];
    a.v[0] = vx[p];
    a.v[1] = vy[p];
    a.v[2] = vz[p];
    a.cell = x[p] < xnc ? static_cast<int>(x[p]) : -1;  // beyond the system: takes no part
    a.index = p;
  }
}

// The velocities of the copies back into the species' arrays.
void scatter(Sim& s, int isp, const std::vector<Member>& m) {
  float *vx = s.vx[isp].data(), *vy = s.vy[isp].data(), *vz = s.vz[isp].data();
  const int np = s.np[isp];
#pragma omp parallel for schedule(static) if (np >= PARALLEL_MIN)
  for (int k = 0; k < np; k++) {
    const Member& a = m[static_cast<std::size_t>(k)];
    vx[a.index] = a.v[0];
    vy[a.index] = a.v[1];
    vz[a.index] = a.v[2];
  }
}

// The members back in particle order (out[p] is particle p's). Each particle has one copy, so
// the copies go back on every core at once.
void in_order(const std::vector<Member>& m, std::vector<Member>& out) {
  out.resize(m.size());
  const int np = static_cast<int>(m.size());
#pragma omp parallel for schedule(static) if (np >= PARALLEL_MIN)
  for (int k = 0; k < np; k++) {
    const Member& a = m[static_cast<std::size_t>(k)];
    out[static_cast<std::size_t>(a.index)] = a;
  }
}

// A collision of a pass: its angles are drawn in the stream's order while the pass pairs the
// particles, and the turn is applied afterwards. The pairs of a pass are disjoint, so the turns
// run on every core in any order with the same result.
using Pending = CoulombRecord::Pending;

void collide(Sim& s, Member& a, Member& b, float coef) {
  const Relative u = relative(a.v[0], a.v[1], a.v[2], b.v[0], b.v[1], b.v[2]);
  s.ccs.pending.push_back({&a, &b, coef, draw(s, u, coef)});
}

// The turn of one collision drawn before; m1, m2 the mass fractions of its two species.
inline void turn_pair(const Pending& c, float m1, float m2) {
  Member &a = *c.a, &b = *c.b;
  const Relative u = relative(a.v[0], a.v[1], a.v[2], b.v[0], b.v[1], b.v[2]);
  apply_turn(&a.v[0], &a.v[1], &a.v[2], &b.v[0], &b.v[1], &b.v[2], m1, m2, u,
             polar_angle(u, c.coef, c.d), c.d.phi);
}

constexpr int TURN_AHEAD = 16;  // pairs fetched ahead [count]

// A turn costs about as much as pushing seven particles (some 230 instructions against 34),
// so fewer pairs than particles take the threads.
constexpr int PAIRS_MIN = PARALLEL_MIN / 8;  // [pairs]

// Collisions turned together: a batch handed out beside the drawing, or a block after it.
constexpr int TURNS = 256;  // [pairs]

struct Turns {
  const Pending* first;
  int n;
};

void turn_range(const Turns& r, float m1, float m2) {
  for (int k = 0; k < r.n; k++) {
    if (k + TURN_AHEAD < r.n) {  // the pairs lie anywhere in the pass's copies
      __builtin_prefetch(r.first[k + TURN_AHEAD].a, 1);
      __builtin_prefetch(r.first[k + TURN_AHEAD].b, 1);
    }
    turn_pair(r.first[k], m1, m2);
  }
}

// The turns of the pass's collisions, after its drawing, on every core, TURNS at a time.
void turn_pending(Sim& s, float m1, float m2) {
  std::vector<Pending>& p = s.ccs.pending;
  const int n = static_cast<int>(p.size()), blocks = (n + TURNS - 1) / TURNS;
#pragma omp parallel for schedule(static) if (n >= PAIRS_MIN)
  for (int b = 0; b < blocks; b++)
    turn_range({p.data() + static_cast<std::size_t>(b) * TURNS, std::min(TURNS, n - b * TURNS)}, m1,
               m2);
  p.clear();
}

// The most threads a pass turns beside its drawing with. The turns after the drawing take
// about 1.5 times the drawing's time over the thread count, while the threads beside it, which
// fetch their pairs at random places as the drawing does, slow the drawing down: on eight
// threads by more than the turns after it take (44 ns per particle-step against 34), on two
// to four threads by less (on two, 40 against 46).
constexpr int BESIDE_MOST = 4;  // [threads]

// One pass of at most `most` collisions: drawing(hand_out) pairs the particles and draws the
// collisions on this thread, calling hand_out() after each. With more than one thread and
// enough pairs, the turns run beside the drawing on the other threads, as the collisions are
// handed out: a pair, once drawn, is not touched again by the drawing of its pass, and the
// pairs of a pass are disjoint. Otherwise (and on more than BESIDE_MOST threads) they follow
// the drawing on every core.
template <class Drawing>
void pass(Sim& s, std::size_t most, float m1, float m2, const Drawing& drawing) {
  std::vector<Pending>& p = s.ccs.pending;
  p.clear();
  const int threads = omp_get_max_threads();
  if (most < static_cast<std::size_t>(PAIRS_MIN) || threads < 2 || threads > BESIDE_MOST) {
    drawing([] {});
    turn_pending(s, m1, m2);
    return;
  }
  p.reserve(most);  // the pairs stay in place while the threads beside turn them
  Relay<Turns> relay(most / TURNS + 2, threads);
  std::size_t out = 0;  // collisions handed out
  const auto hand_out = [&p, &relay, &out](std::size_t batch) {
    if (p.size() - out < batch || p.size() == out) return;
    const Turns r{p.data() + out, static_cast<int>(p.size() - out)};
    relay.release(&r, 1);
    out = p.size();
  };
  std::exception_ptr failed;
#pragma omp parallel
  {
    if (omp_get_thread_num() == 0) {
      try {
        drawing([&hand_out] { hand_out(TURNS); });
        hand_out(1);
      } catch (...) {
        failed = std::current_exception();
      }
      relay.close();
    }
    relay.work([m1, m2](const Turns& r) { turn_range(r, m1, m2); });
  }
  p.clear();
  if (failed) std::rethrow_exception(failed);
}

// The slot a uniform variate draws among n undrawn ones (1-based).
int slot_of(float u, int n) {
  return std::min(static_cast<int>(u * static_cast<float>(n) + 1.0f), n);
}

// Look-ahead of the random order, so that the members it will draw are in the cache when it
// draws them (results do not depend on it). The next draw, `skip` words ahead, is for n
// undrawn slots; each later draw follows one or three words after the one before (a collision
// takes two), so the draw `later` draws on lies at one of later + 1 places: all of them are
// fetched. A word w draws slot w n / 2^32 to within rounding, which is near enough for
// fetching. (Inlined by force: the compiler takes a procedure that only fetches for one
// without effect and drops its calls.)
[[gnu::always_inline]] inline void look_ahead(const Sim& s, const Member* M, int n, int skip) {
  constexpr int later = 3;  // draws [count]
  std::uint32_t w;
  if (n - later < 1) return;
  const auto undrawn = static_cast<std::uint64_t>(n - later);
  for (int k = 0; k <= later; k++)
    if (peek_int32(s.rng, skip + later + 2 * k, w)) __builtin_prefetch(&M[w * undrawn >> 32], 1);
}

// The particles of each cell (as 0-based indices) in the order drawn, from the copies after
// the drawing: the copy drawn first stands in the last slot, the one drawn last in the first.
// Listed after the drawing, so that the drawing's own loop does the least.
void cell_lists(const std::vector<Member>& m, imat& lists) {
  for (ivec& row : lists) row.clear();
  for (auto a = m.rbegin(); a != m.rend(); ++a)
    if (a->cell >= 0) lists[static_cast<std::size_t>(a->cell)].push_back(a->index);
}

// Same-species collisions of isp. With lists, the particles of each cell are also recorded in
// the order drawn for the pass of species 0 against species 1.
void same_species(Sim& s, int isp, std::vector<Member>& m, bool lists) {
  auto& st = s.ccs;
  const int np = s.np[isp];
  std::fill(st.col.begin(), st.col.end(), 0);
  const float* sr = s.srho[isp].data();
  for (int c = 0; c < s.nc; c++) st.ppl[c] = (sr[c + 1] + sr[c]) * s.pp[isp];

  // n particles not yet drawn, in slots 1..n: the drawn slot takes the member of the last
  // undrawn one, and the drawn member goes to that last slot, where it stays
  Member* M = m.data();  // M[r - 1] is the member standing in 1-based slot r
  pass(s, static_cast<std::size_t>(np / 2), 0.5f, 0.5f, [&](const auto& hand_out) {
    for (int n = np; n >= 1; n--) {
      const int r = slot_of(frand(s), n);
      std::swap(M[r - 1], M[n - 1]);
      Member& a = M[n - 1];
      const int c = a.cell;
      if (c < 0) {
        look_ahead(s, M, n - 1, 0);
        continue;
      }
      if (st.col[c] == 0) {
        st.col[c] = n;  // waits for a partner
        look_ahead(s, M, n - 1, 0);
      } else {
        look_ahead(s, M, n - 1, 2);
        Member& b = M[st.col[c] - 1];
        st.col[c] = 0;
        collide(s, a, b, st.ppl[c]);
        hand_out();
      }
    }
  });
  if (lists) cell_lists(m, s.Ldav[isp]);
}

// Species 1 against species 0, cell by cell, in the order the particles were drawn; the surplus
// of the more numerous species in a cell has no partner. The pairs are known before the first
// collides, so the members of a pair some way ahead are fetched while this one collides.
void species_0_1(Sim& s, std::vector<Member>& m0, std::vector<Member>& m1) {
  constexpr std::size_t ahead = 8;  // pairs [count]
  const float* s0 = s.srho[0].data();
  const float* s1 = s.srho[1].data();
  pass(s, std::min(m0.size(), m1.size()), s.m_0, s.m_1, [&](const auto& hand_out) {
    for (int c = 0; c < s.nc; c++) {
      const float coef = std::max(s0[c] + s0[c + 1], s1[c] + s1[c + 1]) * s.pp_01;
      const ivec& L0 = s.Ldav[0][c];
      const ivec& L1 = s.Ldav[1][c];
      const std::size_t pairs = std::min(L0.size(), L1.size());
      for (std::size_t k = 0; k < pairs; k++) {
        if (k + ahead < pairs) {
          __builtin_prefetch(&m1[static_cast<std::size_t>(L1[k + ahead])], 1);
          __builtin_prefetch(&m0[static_cast<std::size_t>(L0[k + ahead])], 1);
        }
        collide(s, m1[static_cast<std::size_t>(L1[k])], m0[static_cast<std::size_t>(L0[k])], coef);
        hand_out();
      }
    }
  });
}

}  // namespace

void bincc(Sim& s) {
  auto& st = s.ccs;
  if (st.init_flag) {
    st.col.assign(s.nc, 0);
    st.ppl.assign(s.nc, 0.0f);
    st.init_flag = false;
  }
  const bool lists = s.ccc > 1;
  st.members.resize(static_cast<std::size_t>(s.ccc));
  for (int isp = 0; isp < s.ccc; isp++) {
    gather(s, isp, st.members[static_cast<std::size_t>(isp)]);
    same_species(s, isp, st.members[static_cast<std::size_t>(isp)], lists);
  }
  if (lists) {
    // the pairs of the two species are found by particle index
    st.ordered.resize(2);
    for (int isp = 0; isp < 2; isp++) in_order(st.members[isp], st.ordered[isp]);
    species_0_1(s, st.ordered[0], st.ordered[1]);
  }
  for (int isp = 0; isp < s.ccc; isp++)
    scatter(s, isp, (lists && isp < 2 ? st.ordered : st.members)[static_cast<std::size_t>(isp)]);
}

}  // namespace tesmo
