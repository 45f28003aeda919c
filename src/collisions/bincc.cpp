// Binary Coulomb collisions: the particles of a species are drawn in random order, and within
// each cell the first and second drawn collide, then the third and fourth, and so on; then the
// k-th drawn particle of species 0 in a cell meets the k-th of species 1. Each pair's relative
// velocity turns by a random angle whose mean square is the cell coefficient over the cube of
// the relative speed; the coefficients already hold the interval cc_step*dt, so one call stands
// for cc_step steps of collisions.
#include <algorithm>
#include <cmath>

#include "base/constants.h"
#include "collisions/collisions.h"
#include "collisions/rotate.h"
#include "driver/ardun.h"
#include "random/prest.h"

namespace tesmo {

void ccvel(Sim& s, float* vx1, float* vy1, float* vz1, float* vx2, float* vy2, float* vz2, float m1,
           float m2, float coef) {
  // relative velocity, each difference in single precision, the rest in double
  const double ux = *vx1 - *vx2, uy = *vy1 - *vy2, uz = *vz1 - *vz2;
  const double up = std::sqrt(ux * ux + uy * uy);
  const double U = std::sqrt(ux * ux + uy * uy + uz * uz);

  const float phi = static_cast<float>(two_pi * static_cast<double>(frand(s)));
  const double R = frand(s);
  // a cell whose coefficient is 0 deflects nothing, also when R = 0 makes |ln R| infinite
  const double strength = coef == 0 ? 0.0 : std::fabs(std::log(R)) * static_cast<double>(coef);
  double chi = std::sqrt(strength / (U * U * U + 1e-200));
  // beyond a right angle the small-angle law means nothing: the pair scatters isotropically
  if (chi > half_pi_10) chi = static_cast<double>(frand(s)) * half_pi_10;

  const double d = std::cos(chi) - 1, sc = std::sin(chi);
  const double cp = std::cos(static_cast<double>(phi)), sp = std::sin(static_cast<double>(phi));
  double dx, dy, dz;  // change of the relative velocity turned by chi at azimuth phi
  if (up == 0) {
    dx = sc * cp * uz;
    dy = sc * sp * uz;
    dz = d * uz;
  } else {
    const Turned t = turn(ux, uy, uz, up, U, d, cp, sp, sc);
    dx = t.x;
    dy = t.y;
    dz = t.z;
  }
  // each particle follows the turn by its mass fraction: the pair's momentum is unchanged
  *vx1 = static_cast<float>(static_cast<double>(*vx1) + static_cast<double>(m1) * dx);
  *vy1 = static_cast<float>(static_cast<double>(*vy1) + static_cast<double>(m1) * dy);
  *vz1 = static_cast<float>(static_cast<double>(*vz1) + static_cast<double>(m1) * dz);
  *vx2 = static_cast<float>(static_cast<double>(*vx2) - static_cast<double>(m2) * dx);
  *vy2 = static_cast<float>(static_cast<double>(*vy2) - static_cast<double>(m2) * dy);
  *vz2 = static_cast<float>(static_cast<double>(*vz2) - static_cast<double>(m2) * dz);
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
  for (int k = 0; k < s.np[isp]; k++) {
    const Member& a = m[static_cast<std::size_t>(k)];
    vx[a.index] = a.v[0];
    vy[a.index] = a.v[1];
    vz[a.index] = a.v[2];
  }
}

// The members back in particle order (out[p] is particle p's).
void in_order(const std::vector<Member>& m, std::vector<Member>& out) {
  out.resize(m.size());
  for (const Member& a : m) out[static_cast<std::size_t>(a.index)] = a;
}

void collide(Sim& s, Member& a, Member& b, float m1, float m2, float coef) {
  ccvel(s, &a.v[0], &a.v[1], &a.v[2], &b.v[0], &b.v[1], &b.v[2], m1, m2, coef);
}

// The slot a uniform variate draws among n undrawn ones (1-based).
int slot_of(float u, int n) {
  return std::min(static_cast<int>(u * static_cast<float>(n) + 1.0f), n);
}

// Look-ahead of the random order, so that the members it will draw are in the cache when it
// draws them (results do not depend on it). The next draw, `skip` words ahead, is for n
// undrawn slots; each later draw follows one or three words after the one before (a collision
// takes two), so the draw `later` draws on lies at one of later + 1 places: all of them are
// fetched. (Inlined by force: the compiler takes a procedure that only fetches for one
// without effect and drops its calls.)
[[gnu::always_inline]] inline void look_ahead(const Sim& s, const Member* M, int n, int skip) {
  constexpr int later = 3;  // draws [count]
  std::uint32_t w;
  if (n - later < 1) return;
  for (int k = 0; k <= later; k++)
    if (peek_int32(s.rng, skip + later + 2 * k, w))
      __builtin_prefetch(&M[slot_of(frand_of(w), n - later) - 1], 1);
}

// Same-species collisions of isp. With lists, the particles of each cell are also recorded in
// the order drawn (as 0-based indices) for the pass of species 0 against species 1.
void same_species(Sim& s, int isp, std::vector<Member>& m, bool lists) {
  auto& st = s.ccs;
  const int np = s.np[isp];
  if (lists)
    for (ivec& row : s.Ldav[isp]) row.clear();
  std::fill(st.col.begin(), st.col.end(), 0);
  const float* sr = s.srho[isp].data();
  for (int c = 0; c < s.nc; c++) st.ppl[c] = (sr[c + 1] + sr[c]) * s.pp[isp];

  // n particles not yet drawn, in slots 1..n: the drawn slot takes the member of the last
  // undrawn one, and the drawn member goes to that last slot, where it stays
  Member* M = m.data();  // M[r - 1] is the member standing in 1-based slot r
  for (int n = np; n >= 1; n--) {
    const int r = slot_of(frand(s), n);
    std::swap(M[r - 1], M[n - 1]);
    Member& a = M[n - 1];
    const int c = a.cell;
    if (c < 0) {
      look_ahead(s, M, n - 1, 0);
      continue;
    }
    if (lists) s.Ldav[isp][c].push_back(a.index);
    if (st.col[c] == 0) {
      st.col[c] = n;  // waits for a partner
      look_ahead(s, M, n - 1, 0);
    } else {
      look_ahead(s, M, n - 1, 2);
      Member& b = M[st.col[c] - 1];
      st.col[c] = 0;
      collide(s, a, b, 0.5f, 0.5f, st.ppl[c]);
    }
  }
}

// Species 1 against species 0, cell by cell, in the order the particles were drawn; the surplus
// of the more numerous species in a cell has no partner. The pairs are known before the first
// collides, so the members of a pair some way ahead are fetched while this one collides.
void species_0_1(Sim& s, std::vector<Member>& m0, std::vector<Member>& m1) {
  constexpr std::size_t ahead = 8;  // pairs [count]
  const float* s0 = s.srho[0].data();
  const float* s1 = s.srho[1].data();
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
      collide(s, m1[static_cast<std::size_t>(L1[k])], m0[static_cast<std::size_t>(L0[k])], s.m_0,
              s.m_1, coef);
    }
  }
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
