// The particle movers: the electric field along x from the node field summed over the
// sub-cycle, the Boris rotation about an oblique magnetic field with the exact-angle tangent
// factor, and a transverse field E_y with linear ramps at the walls. Walls are not looked at.
// The particles are pushed on every core.
#include "particles/mover.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <vector>

#include "base/chunks.h"
#include "driver/ardun.h"
#include "particles/particles.h"

namespace tesmo {

namespace {

// Adds this step's node field to every species' sum, and makes room in s.accel for the
// acceleration table of every species.
void sum_field(Sim& s) {
  const float* e = s.e.data();
  const int ng = s.ng;
  for (int isp = 0; isp < s.nsp; isp++) {
    float* av = s.av_e[isp].data();
    for (int i = 0; i < ng; i++) av[i] += e[i];
  }
  const auto size = static_cast<std::size_t>(ng + 1) * static_cast<std::size_t>(s.nsp);
  if (s.accel.size() != size) s.accel.assign(size, 0.0f);
}

// The acceleration table of species isp's push from its field summed over the sub-cycle, in
// its own part of s.accel, with a copy of the last node one past the end, so that a particle
// exactly on the right wall takes a[nc].
const float* acceleration_table(Sim& s, int isp) {
  float* av = s.av_e[isp].data();
  float* a = s.accel.data() + static_cast<std::size_t>(s.ng + 1) * static_cast<std::size_t>(isp);
  const float fr = s.fr_E[isp];
  const int ng = s.ng;
  for (int i = 0; i < ng; i++) {
    a[i] = fr * av[i];
    av[i] = 0;  // the sum starts again for the next sub-cycle
  }
  a[ng] = a[ng - 1];
  return a;
}

// Linear interpolation of the acceleration at x; none beyond the right wall, nor a cell or
// more beyond the left wall, where a particle may gyrate for a while.
inline float interpolate(const float* a, double x, double xnc) {
  if (!(x > -1.0 && x <= xnc)) return 0.0f;  // (an undefined position feels no field either)
  const int j = static_cast<int>(x);
  const float f = static_cast<float>(x - j);
  return a[j] + (a[j + 1] - a[j]) * f;
}

// Where the push of a species notes the particles it leaves outside the walls, for the
// boundary sweep of this step.
struct OutsideNotes {
  int units;
  int* at;
  int* count;
};

// Notes are made only for a sweep that uses them; at == nullptr: none.
OutsideNotes start_notes(Sim& s, int isp) {
  if (static_cast<int>(s.outside.size()) != s.nsp) s.outside.resize(static_cast<size_t>(s.nsp));
  Sim::OutsideList& l = s.outside[static_cast<size_t>(isp)];
  const int np = s.np[isp];
  const int units = unit_count(np);
  if (!sweep_uses_notes(s, isp)) {
    l.n0 = -1;
    return {units, nullptr, nullptr};
  }
  if (static_cast<int>(l.at.size()) < np) l.at.resize(static_cast<size_t>(np));
  l.count.assign(static_cast<size_t>(units), 0);
  l.n0 = np;
  return {units, l.at.data(), l.count.data()};
}

// Notes the particles of a range that are outside the walls (an undefined position counts as
// outside) in ascending order, and returns their count. The unit's positions are still in
// the cache from its push; nearly every group of four lies inside, which one test finds.
int note_outside(const double* x, ChunkRange r, double xnc, int* at) {
  int m = 0;
  int i = r.lo;
  for (; i + 4 <= r.hi; i += 4) {
    // (a sum, not a chain of &&, so that no branch waits on each test)
    if (between_walls(x[i], xnc) + between_walls(x[i + 1], xnc) + between_walls(x[i + 2], xnc) +
            between_walls(x[i + 3], xnc) ==
        4)
      continue;
    for (int j = i; j < i + 4; j++)
      if (!between_walls(x[j], xnc)) at[m++] = j;
  }
  for (; i < r.hi; i++)
    if (!between_walls(x[i], xnc)) at[m++] = i;
  return m;
}

#if defined(__SSE2__)
// Four lanes of the push, each rounded exactly as the one-particle push rounds, so that the
// results are the same to the bit.

// Two pairs of double-lane masks as four float-lane masks.
inline __m128 four_lanes(__m128d m0, __m128d m1) {
  return _mm_shuffle_ps(_mm_castpd_ps(m0), _mm_castpd_ps(m1), _MM_SHUFFLE(2, 0, 2, 0));
}

// The positions of particles i .. i+3 (two lanes each) and the field's kick at them: a lane
// where no field acts takes cell 0 and a kick of 0.
struct Kick4 {
  __m128d x0, x1;
  __m128 kick;
};

inline Kick4 kick_at(const float* a, const double* x, int i, double xnc) {
  const __m128d x0 = _mm_loadu_pd(x + i), x1 = _mm_loadu_pd(x + i + 2);
  const __m128d lo = _mm_set1_pd(-1.0), hi = _mm_set1_pd(xnc);
  const __m128d in0 = _mm_and_pd(_mm_cmpgt_pd(x0, lo), _mm_cmple_pd(x0, hi));
  const __m128d in1 = _mm_and_pd(_mm_cmpgt_pd(x1, lo), _mm_cmple_pd(x1, hi));
  const __m128d xm0 = _mm_and_pd(x0, in0), xm1 = _mm_and_pd(x1, in1);
  const __m128i j0 = _mm_cvttpd_epi32(xm0), j1 = _mm_cvttpd_epi32(xm1);
  const __m128 f = _mm_movelh_ps(_mm_cvtpd_ps(_mm_sub_pd(xm0, _mm_cvtepi32_pd(j0))),
                                 _mm_cvtpd_ps(_mm_sub_pd(xm1, _mm_cvtepi32_pd(j1))));
  alignas(16) int c[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(c), _mm_unpacklo_epi64(j0, j1));
  const __m128 a0 = _mm_setr_ps(a[c[0]], a[c[1]], a[c[2]], a[c[3]]);
  const __m128 a1 = _mm_setr_ps(a[c[0] + 1], a[c[1] + 1], a[c[2] + 1], a[c[3] + 1]);
  return {x0, x1,
          _mm_and_ps(_mm_add_ps(a0, _mm_mul_ps(_mm_sub_ps(a1, a0), f)), four_lanes(in0, in1))};
}

// The flight of particles i .. i+3 from x0, x1 at velocity vx over n steps; returns the lanes
// (bit k for particle i + k) it leaves outside the walls.
inline int fly_four(double* x, int i, __m128d x0, __m128d x1, __m128 vx, float n, double xnc) {
  const __m128 d = _mm_mul_ps(_mm_set1_ps(n), vx);
  const __m128d y0 = _mm_add_pd(x0, _mm_cvtps_pd(d));
  const __m128d y1 = _mm_add_pd(x1, _mm_cvtps_pd(_mm_movehl_ps(d, d)));
  _mm_storeu_pd(x + i, y0);
  _mm_storeu_pd(x + i + 2, y1);
  // between the walls: 0 <= x <= xnc (false for an undefined position)
  const __m128d zero = _mm_setzero_pd(), hi = _mm_set1_pd(xnc);
  const int b0 = _mm_movemask_pd(_mm_and_pd(_mm_cmpge_pd(y0, zero), _mm_cmple_pd(y0, hi)));
  const int b1 = _mm_movemask_pd(_mm_and_pd(_mm_cmpge_pd(y1, zero), _mm_cmple_pd(y1, hi)));
  return ~(b0 | b1 << 2) & 0xf;
}

// The field-kick push of particles i .. i+3 (no magnetic field, no transverse field).
inline int kick_four(const float* a, double* x, float* vx, int i, double xnc, float n) {
  const Kick4 k = kick_at(a, x, i, xnc);
  const __m128 v = _mm_add_ps(_mm_loadu_ps(vx + i), k.kick);
  _mm_storeu_ps(vx + i, v);
  return fly_four(x, i, k.x0, k.x1, v, n, xnc);
}
#endif

struct Rotation {
  float tx, tz, sx, sz, tkv;
};

inline Rotation rotation_of(const Sim& s, int isp) {
  return {s.tx[isp], s.tz[isp], s.sx[isp], s.sz[isp], s.tkv[isp]};
}

#if defined(__SSE2__)
// The transverse kicks of a species at the positions x0, x1 (two lanes each), as
// transverse_kick gives them: the ramps within x_E of the walls, Ey between them.
struct Transverse {
  double lo, hi;  // the left ramp ends at lo, the right one begins at hi [cells]
  double xnc;     // the system length [cells]
  double E1y;     // the ramps' slope [cells per step per cell]
  float Ey;       // the kick between the ramps [cells per step]
};

inline Transverse transverse_of(const Sim& s, int isp) {
  return {static_cast<double>(s.x_E), static_cast<double>(s.xnc - s.x_E),
          static_cast<double>(s.xnc), static_cast<double>(s.E1y[isp]), s.Ey[isp]};
}

inline __m128 transverse_four(const Transverse& t, __m128d x0, __m128d x1) {
  const __m128d lo = _mm_set1_pd(t.lo), hi = _mm_set1_pd(t.hi), e1 = _mm_set1_pd(t.E1y);
  const __m128d L = _mm_set1_pd(t.xnc);
  const __m128 left =
      _mm_movelh_ps(_mm_cvtpd_ps(_mm_mul_pd(e1, x0)), _mm_cvtpd_ps(_mm_mul_pd(e1, x1)));
  const __m128 right = _mm_movelh_ps(_mm_cvtpd_ps(_mm_mul_pd(_mm_sub_pd(L, x0), e1)),
                                     _mm_cvtpd_ps(_mm_mul_pd(_mm_sub_pd(L, x1), e1)));
  const __m128 in_left = four_lanes(_mm_cmplt_pd(x0, lo), _mm_cmplt_pd(x1, lo));
  const __m128 in_right =
      _mm_andnot_ps(in_left, four_lanes(_mm_cmpgt_pd(x0, hi), _mm_cmpgt_pd(x1, hi)));
  const __m128 middle = _mm_andnot_ps(_mm_or_ps(in_left, in_right), _mm_set1_ps(t.Ey));
  return _mm_or_ps(_mm_or_ps(_mm_and_ps(in_left, left), _mm_and_ps(in_right, right)), middle);
}

// The push of particles i .. i+3 about an oblique magnetic field, with the field kick along x
// or without, and with the transverse kick (a half before the rotation, a half after) or
// without, in the one-particle push's operations and order.
template <bool field, bool transverse>
inline int boris_four(const float* a, double* x, float* vx, float* vy, float* vz, int i, double xnc,
                      float n, const Rotation& r, const Transverse& t) {
  Kick4 k{};
  __m128 u = _mm_loadu_ps(vx + i);
  if constexpr (field) {
    k = kick_at(a, x, i, xnc);
    u = _mm_add_ps(u, k.kick);
  } else {
    k.x0 = _mm_loadu_pd(x + i);
    k.x1 = _mm_loadu_pd(x + i + 2);
  }
  __m128 etemp = _mm_setzero_ps(), vyold = _mm_loadu_ps(vy + i);
  if constexpr (transverse) {
    etemp = transverse_four(t, k.x0, k.x1);
    vyold = _mm_add_ps(vyold, etemp);
  }
  const __m128 w = _mm_loadu_ps(vz + i);
  __m128 v = _mm_add_ps(
      _mm_mul_ps(w, _mm_set1_ps(r.sx)),
      _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(r.tkv), vyold), _mm_mul_ps(u, _mm_set1_ps(r.sz))));
  const __m128 sum = _mm_add_ps(v, vyold);
  const __m128 turn = _mm_mul_ps(_mm_set1_ps(r.tz), sum);
  if constexpr (field)
    u = _mm_add_ps(_mm_add_ps(turn, k.kick), u);  // the second half kick
  else
    u = _mm_add_ps(u, turn);
  if constexpr (transverse) v = _mm_add_ps(v, etemp);
  _mm_storeu_ps(vx + i, u);
  _mm_storeu_ps(vy + i, v);
  _mm_storeu_ps(vz + i, _mm_add_ps(w, _mm_mul_ps(_mm_set1_ps(-r.tx), sum)));
  return fly_four(x, i, k.x0, k.x1, u, n, xnc);
}
#endif

// What one push applies besides streaming: the field kick along x (two half kicks around the
// rotation when there is a magnetic field), the Boris rotation about B, and the transverse
// kick of E_y (two half kicks around the rotation).
enum Apply : unsigned { Stream = 0, FieldKick = 1, MagneticRotation = 2, TransverseKick = 4 };

// What the push of one species due this step needs: its arrays, its acceleration table, its
// rotation and transverse kick, and where it notes the particles it leaves outside.
struct SpeciesPush {
  int isp;
  const float* a;
  Rotation r;
#if defined(__SSE2__)
  Transverse tr;
#endif
  double* x;
  float *vx, *vy, *vz;
  float n;  // steps of its sub-cycle
  int np;
  OutsideNotes notes;
};

// Unit k of a species' push. The compiler builds one copy per combination, so a push tests
// nothing per particle that the configuration has fixed.
template <unsigned A>
void push_unit(const Sim& s, const SpeciesPush& p, int k) {
  constexpr bool field = A & FieldKick, rotation = A & MagneticRotation,
                 transverse = A & TransverseKick;
  const double xnc = s.xnc;
  const float* a = p.a;
  const Rotation& r = p.r;
  double* x = p.x;
  float *vx = p.vx, *vy = p.vy, *vz = p.vz;
  const float n = p.n;
  const ChunkRange cr = unit_range(k, p.np);
  int i = cr.lo, noted = 0;  // the particles before i that are outside are noted
#if defined(__SSE2__)
  // (the pushes built are streaming, the field kick, the rotation with or without the field
  // kick, and all three; streaming is left to the compiler)
  if constexpr (rotation || (field && !transverse))
    for (; i + 4 <= cr.hi; i += 4) {
      int out;
      if constexpr (rotation)
        out = boris_four<field, transverse>(a, x, vx, vy, vz, i, xnc, n, r, p.tr);
      else
        out = kick_four(a, x, vx, i, xnc, n);
      if (out != 0 && p.notes.at != nullptr) [[unlikely]]
        for (int lane = 0; lane < 4; lane++)
          if (out >> lane & 1) p.notes.at[cr.lo + noted++] = i + lane;
    }
#endif
  const int pushed = i;  // the one-particle push goes on from here
  for (; i < cr.hi; i++) {
    float kick = 0, etemp = 0;
    if constexpr (transverse) etemp = transverse_kick(s, p.isp, x[i]);
    if constexpr (field) {
      kick = interpolate(a, x[i], xnc);
      vx[i] += kick;
    }
    if constexpr (transverse) vy[i] += etemp;
    if constexpr (rotation) {
      const float vyold = vy[i];
      vy[i] = vz[i] * r.sx + (r.tkv * vyold - vx[i] * r.sz);
      const float sum = vy[i] + vyold;
      if constexpr (field)
        vx[i] = r.tz * sum + kick + vx[i];  // the second half kick
      else
        vx[i] += r.tz * sum;
      vz[i] += -r.tx * sum;
    }
    if constexpr (transverse) vy[i] += etemp;
    x[i] += static_cast<double>(n * vx[i]);
  }
  if (p.notes.at)
    p.notes.count[k] = noted + note_outside(x, {pushed, cr.hi}, xnc, p.notes.at + cr.lo + noted);
}

// The push of every species due this step. Every particle is pushed on its own, so the threads
// share the units of all the species at once: a species too small to be worth the threads on
// its own still goes on every core with the others.
template <unsigned A>
void push(Sim& s) {
  constexpr bool field = A & FieldKick, rotation = A & MagneticRotation,
                 transverse = A & TransverseKick;
  if constexpr (field) sum_field(s);
  std::vector<SpeciesPush> due;
  for (int isp = 0; isp < s.nsp; isp++) {
    if (!s.dinj[isp]) continue;
    SpeciesPush p{};
    p.isp = isp;
    if constexpr (field) p.a = acceleration_table(s, isp);
    if constexpr (rotation) p.r = rotation_of(s, isp);
#if defined(__SSE2__)
    if constexpr (transverse) p.tr = transverse_of(s, isp);
#endif
    p.x = s.x[isp].data();
    p.vx = s.vx[isp].data();
    p.vy = s.vy[isp].data();
    p.vz = s.vz[isp].data();
    p.n = static_cast<float>(s.nstep[isp]);
    p.np = s.np[isp];
    p.notes = start_notes(s, isp);
    due.push_back(p);
  }
  std::vector<int> units;
  long all = 0;
  for (const SpeciesPush& p : due) {
    units.push_back(p.notes.units);
    all += p.np;
  }
  const std::vector<ChunkItem> items =
      interleaved(static_cast<int>(due.size()), units.data(), nullptr);
  const int total = static_cast<int>(items.size());
#pragma omp parallel for schedule(static) if (all >= PARALLEL_MIN)
  for (int q = 0; q < total; q++) {
    const ChunkItem it = items[static_cast<std::size_t>(q)];
    push_unit<A>(s, due[static_cast<std::size_t>(it.set)], it.chunk);
  }
}

}  // namespace

float transverse_kick(const Sim& s, int isp, double x) {
  if (x < static_cast<double>(s.x_E))
    return static_cast<float>(static_cast<double>(s.E1y[isp]) * x);
  if (x > static_cast<double>(s.xnc - s.x_E))
    return static_cast<float>((static_cast<double>(s.xnc) - x) * static_cast<double>(s.E1y[isp]));
  return s.Ey[isp];
}

void move0(Sim& s) { push<Stream>(s); }
void move1(Sim& s) { push<FieldKick>(s); }
void moveb0(Sim& s) { push<MagneticRotation>(s); }
void moveb(Sim& s) { push<FieldKick | MagneticRotation>(s); }
void movebe(Sim& s) { push<FieldKick | MagneticRotation | TransverseKick>(s); }

}  // namespace tesmo
