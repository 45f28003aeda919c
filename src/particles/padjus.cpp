// Boundary handling of one step: one sweep per pushed species that absorbs, reflects (into the
// twin species), shifts periodically or lets gyrate outside the right wall every particle beyond
// a wall, followed by wall injection, the left-wall current and the volume sources.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/chunks.h"
#include "collisions/somef.h"
#include "driver/ardun.h"
#include "particles/particles.h"
#include "random/distfunc.h"
#include "random/prest.h"
#include "sources/sources.h"

namespace tesmo {

void need_room(const Sim& s, int isp) {
  if (s.np[isp] >= s.MAXLEN) {
    char msg[128];
    std::snprintf(msg, sizeof msg, "ADJUST: too many particles, species %d: %d max=%d\n", isp,
                  s.np[isp] + 1, s.MAXLEN);
    throw Fatal(msg, false);
  }
}

int new_particle(Sim& s, int isp) {
  need_room(s, isp);
  const int i = s.np[isp]++;
  if (s.i_t[isp] == 2) s.c_omt[isp][i] = 0;  // a new particle has not yet been outside
  return i;
}

namespace {

// Particle `from` of species fs copied into slot `to` of species ts: position and velocity.
void copy_particle(Sim& s, int fs, int from, int ts, int to) {
  s.x[ts][to] = s.x[fs][from];
  s.vx[ts][to] = s.vx[fs][from];
  s.vy[ts][to] = s.vy[fs][from];
  s.vz[ts][to] = s.vz[fs][from];
}

// Removes particle trg of species isp whose count is `count`: the last one fills its slot.
void fill_from_last(Sim& s, int isp, int trg, int& count, bool also_c_omt) {
  const int last = --count;
  copy_particle(s, isp, last, isp, trg);
  if (also_c_omt) s.c_omt[isp][trg] = s.c_omt[isp][last];
}

}  // namespace

void moveLastParticle(Sim& s, int isp, int trg, int also_c_omt) {
  fill_from_last(s, isp, trg, s.np[isp], also_c_omt != 0);
}

void copyParticleSpecies(Sim& s, int isp, int src) {
  const int tw = isp + s.nsp / 2;
  copy_particle(s, isp, src, tw, new_particle(s, tw));
}

namespace {

inline float vpar_of(const Sim& s, int isp, int i) {
  return s.cs * s.vx[isp][i] + s.sn * s.vz[isp][i];
}

// Records a wall crossing of particle i (k = 0 left, 1 right) and starts its surface processes;
// sigmd is the secant of the angle between its velocity and the wall normal.
void wall_hit(Sim& s, int isp, int i, int k) {
  const float E = Ep(s, isp, i);
  const double vn = k == 0 ? -static_cast<double>(s.vx[isp][i]) : static_cast<double>(s.vx[isp][i]);
  const float sigmd = static_cast<float>(std::sqrt(static_cast<double>(E)) / (vn + 1e-200));
  const bool emits = s.srf[isp][k] != 0;
  if (s.slow) {
    if (emits) surfphys(s, isp, sigmd, E, k);
    walld(s, isp, E, k == 0 ? sigmd : 0.0f, k);
    return;
  }
  if (k == 0) {
    s.F_temp[isp] += 1;
    if (s.Ef_flag) s.Eflhs_temp[isp] += E;
  } else {
    s.F_tempRHS[isp] += 1;
    if (s.Ef_flag) s.Efrhs_temp[isp] += E;
  }
  if (emits) surfphys(s, isp, sigmd, E, k);
}

// In wall mode 2 the particle moved into a freed slot keeps its count of pushes outside the
// right wall; without it, a particle gyrating outside would be counted at that wall again.
inline int keeps_c_omt(const Sim& s, int isp) { return s.i_t[isp] == 2 ? 1 : 0; }

// A reflected particle of a primary species continues as a particle of its twin.
void to_twin(Sim& s, int isp, int i) {
  if (isp >= s.nsp / 2) return;
  copyParticleSpecies(s, isp, i);
  moveLastParticle(s, isp, i, keeps_c_omt(s, isp));
}

// A particle of species isp at slot i reaching the right wall: its energy and count go to the
// wall diagnostics (the wall distribution in full diagnostics, else the wall-flux window).
void right_wall_record(Sim& s, int isp, int i) {
  const float E = Ep(s, isp, i);
  if (s.slow) {
    walld(s, isp, E, 0.0f, 1);
  } else {
    s.F_tempRHS[isp] += 1;
    if (s.Ef_flag) s.Efrhs_temp[isp] += E;
  }
}

// The particle at slot i is beyond the right wall; *i moves on only for a gyrating particle.
void right_wall(Sim& s, int isp, int* i) {
  if (s.i_t[isp] == 2) {
    if (vpar_of(s, isp, *i) <= 0) {
      right_wall_record(s, isp, *i);
      moveLastParticle(s, isp, *i, 1);
    } else {
      reinj(s, i, isp, &s.np[isp]);
    }
    return;
  }
  wall_hit(s, isp, *i, 1);
  if (s.reflux == 3) {
    s.x[isp][*i] -= static_cast<double>(s.xnc);
    return;
  }
  if (s.reflux < 2 && frand(s) > s.gridref_r[isp]) {
    moveLastParticle(s, isp, *i, 0);
    return;
  }
  s.x[isp][*i] = static_cast<double>(2 * s.xnc) - s.x[isp][*i];
  s.vx[isp][*i] = -s.vx[isp][*i];
  to_twin(s, isp, *i);
}

void left_wall(Sim& s, int isp, int i) {
  wall_hit(s, isp, i, 0);
  if (s.reflux == 3) {
    s.x[isp][i] += static_cast<double>(s.xnc);
    return;
  }
  if (s.reflux == 0 && frand(s) > s.gridref_l[isp]) {
    s.jwall[isp] += s.q[isp];
    moveLastParticle(s, isp, i, keeps_c_omt(s, isp));
    return;
  }
  s.x[isp][i] = -s.x[isp][i];
  s.vx[isp][i] = -s.vx[isp][i];
  to_twin(s, isp, i);
}

// What counting a particle into the histograms of a window needs: the velocities and the bin
// axes. The counting loops hold a copy of it: a count is stored into a float, which for the
// compiler could change these floats, and it would read them again after every count.
struct Axes {
  const float *vx = nullptr, *vy = nullptr, *vz = nullptr;  // the species' velocities
  float emin = 0, de = 0, nbin = 0, vx_min = 0, de_fvx = 0, nbin_fvx = 0;
  bool magnetised = false;  // binned by the velocity along the field
  float cs = 0, sn = 0;

  // The velocity of particle i along the field (along x without a field).
  float along(int i) const { return magnetised ? cs * vx[i] + sn * vz[i] : vx[i]; }

  // Counts particle i, of velocity v along the field, into the energy and velocity
  // histograms fe and fv of a window.
  void bin(float* fe, float* fv, int i, float v) const {
    const float E = (vx[i] * vx[i] + vy[i] * vy[i]) + vz[i] * vz[i];  // as Ep gives it
    const float e = (E - emin) / de;
    // truncation toward zero: a value just below an axis start still counts into bin 0
    if (e > -1.0f && e < nbin) fe[static_cast<int>(e)] += 1;
    const float u = (v - vx_min) / de_fvx;
    if (u > -1.0f && u < nbin_fvx) fv[static_cast<int>(u)] += 1;
  }
};

// The distribution-function windows of one species, held locally for a sweep: the bounds,
// the bin axes, the histograms of this step, and the particles noted for them.
struct Windows {
  static constexpr int CAP = 1024;  // particles noted before they are binned
  int count = 0;                    // windows
  std::vector<double> xs, xf;       // window bounds [cells]
  std::vector<float*> fe, fv;       // energy and velocity histograms of each window
  Axes ax;
  int idx[CAP], which[CAP];  // particles noted during a scan and their windows
  std::vector<int> by_cell;  // [nc + 1] the window of every position in the cell, the
                             // window count for none, -1 where it depends on the position

  Windows(Sim& s, int isp) {
    if (!(s.slow && s.NDP > 0)) return;
    count = s.NDP;
    for (int w = 0; w < count; w++) {
      xs.push_back(s.xs_mid[w]);
      xf.push_back(s.xf_mid[w]);
      fe.push_back(s.fe_mid[isp][w].data());
      fv.push_back(s.f_vpar[isp][w].data());
    }
    ax.vx = s.vx[isp].data();
    ax.vy = s.vy[isp].data();
    ax.vz = s.vz[isp].data();
    ax.emin = s.emin[isp];
    ax.de = s.de[isp];
    ax.nbin = static_cast<float>(s.nbin[isp]);
    ax.vx_min = s.vx_min[isp];
    ax.de_fvx = s.de_fvx[isp];
    ax.nbin_fvx = static_cast<float>(s.nbin_fvx[isp]);
    ax.magnetised = s.bmag > 0;
    ax.cs = s.cs;
    ax.sn = s.sn;
    by_cell.resize(s.nc + 1);
    for (int c = 0; c <= s.nc; c++) by_cell[c] = cell_window(c);
  }

  // The first window holding all of [c, c + 1), after windows that hold none of it.
  int cell_window(int c) const {
    const double lo = c, hi = c + 1.0;
    for (int w = 0; w < count; w++) {
      if (xs[w] <= lo && hi <= xf[w]) return w;
      if (!(xf[w] < lo || xs[w] >= hi)) return -1;  // a window edge lies in the cell
    }
    return count;
  }
};

// The first of the nw windows [xs, xf] that holds x, or nw if none does. Computed without a
// branch on the outcome: along the particle order the windows are hit at random, which would
// defeat branch prediction.
inline int first_window(const double* xs, const double* xf, int nw, double x) {
  int first = nw;
  for (int w = nw - 1; w >= 0; w--) {
    // xs <= x <= xf as one comparison (exact: the difference of two doubles is 0 only when
    // they are equal), which compilers leave without a jump
    const double outside = std::max(xs[w] - x, x - xf[w]);
    first = outside <= 0 ? w : first;
  }
  return first;
}

// The first window that holds x (0 <= x <= xnc), or the window count if none does: from the
// table of its cell, exactly in the few cells with a window edge.
inline int window_of(const Windows& win, const int* by_cell, double x) {
  const int w = by_cell[static_cast<int>(x)];
  return w >= 0 ? w : first_window(win.xs.data(), win.xf.data(), win.count, x);
}

// Counts particle i into the first window that holds it.
void window_bins(const Windows& win, int i, double x, float v) {
  const int w = window_of(win, win.by_cell.data(), x);
  if (w < win.count) win.ax.bin(win.fe[w], win.fv[w], i, v);
}

// Counts the noted particles.
void flush(Windows& win, int pending) {
  const Axes ax = win.ax;
  for (int k = 0; k < pending; k++) {
    const int i = win.idx[k], w = win.which[k];
    ax.bin(win.fe[w], win.fv[w], i, ax.along(i));
  }
}

// Scans the particles from i on while they are between the walls and counts those in a
// window; returns the first one outside. The particles are noted during the scan and counted
// afterwards: every count adds one, so the order of counting does not matter.
int scan_windows(Windows& win, const double* x, int i, int n, double xnc) {
  // local copies: stores into the note arrays cannot change them
  const int nw = win.count;
  const int* by_cell = win.by_cell.data();
  int pending = 0;
  for (; i < n && x[i] >= 0 && x[i] <= xnc; i++) {
    const int w = window_of(win, by_cell, x[i]);
    win.idx[pending] = i;
    win.which[pending] = w;
    pending += w < nw;
    if (pending == Windows::CAP) {
      flush(win, pending);
      pending = 0;
    }
  }
  flush(win, pending);
  return i;
}

// Below this many particles every count of a window histogram, and every sum of counts, is a
// whole number a float holds exactly, so histograms add up to the same in any order.
constexpr int BIN_ALL_MAX = 1 << 24;  // [particles]

// The window counts a sweep leaves to the end of the sweeps: the particles [0, n) of its
// species, all between the walls. Nothing moves them before then: a later sweep only appends
// to a species (the reflected particles to the twin, the secondaries to their species), and
// what it appends is not counted, as it would not be had they been counted at once.
struct WindowJob {
  Windows win;
  const double* x;
  int n;
  // floats of one window's histograms (energy bins, then velocity bins), of a chunk's
  std::size_t stride() const {
    return static_cast<std::size_t>(win.ax.nbin) + static_cast<std::size_t>(win.ax.nbin_fvx);
  }
  std::size_t per_chunk() const { return static_cast<std::size_t>(win.count) * stride(); }
};

// Counts the particles of chunk c of a job into the chunk's histograms h.
void count_chunk(const WindowJob& job, int c, float* h) {
  const Axes ax = job.win.ax;
  const int nw = job.win.count, ne = static_cast<int>(ax.nbin);
  const int* by_cell = job.win.by_cell.data();
  const std::size_t stride = job.stride();
  const ChunkRange r = chunk_range(c, job.n);
  for (int i = r.lo; i < r.hi; i++) {
    const int w = window_of(job.win, by_cell, job.x[i]);
    if (w >= nw) continue;
    float* fe = h + static_cast<std::size_t>(w) * stride;
    ax.bin(fe, fe + ne, i, ax.along(i));
  }
}

// Counts the particles of every job into the first window that holds each: the chunks of all
// the species on every core, each into histograms of its own, which are then added up in chunk
// order. The chunks are dealt out in turn: the particles of a species often stand in the order
// of their positions, so that consecutive chunks may hold all of a window's particles.
void bin_all(const std::vector<WindowJob>& jobs) {
  const std::size_t sets = jobs.size();
  std::vector<int> n(sets);
  std::vector<std::vector<float>> part(sets);
  long all = 0;
  for (std::size_t k = 0; k < sets; k++) {
    n[k] = jobs[k].n;
    part[k].assign(jobs[k].per_chunk() * static_cast<std::size_t>(chunk_count(n[k])), 0.0f);
    all += n[k];
  }
  const std::vector<ChunkItem> items =
      interleaved_chunks(static_cast<int>(sets), n.data(), nullptr);
  const int total = static_cast<int>(items.size());
#pragma omp parallel for schedule(static, 1) if (all >= PARALLEL_MIN)
  for (int q = 0; q < total; q++) {
    const ChunkItem it = items[static_cast<std::size_t>(q)];
    const WindowJob& job = jobs[static_cast<std::size_t>(it.set)];
    count_chunk(job, it.chunk,
                part[static_cast<std::size_t>(it.set)].data() +
                    job.per_chunk() * static_cast<std::size_t>(it.chunk));
  }
  for (std::size_t k = 0; k < sets; k++) {
    const Windows& win = jobs[k].win;
    const int ne = static_cast<int>(win.ax.nbin), nv = static_cast<int>(win.ax.nbin_fvx);
    const float* h = part[k].data();
    for (int c = 0; c < chunk_count(n[k]); c++)
      for (int w = 0; w < win.count; w++, h += jobs[k].stride()) {
        for (int j = 0; j < ne; j++) win.fe[w][j] += h[j];
        for (int j = 0; j < nv; j++) win.fv[w][j] += h[ne + j];
      }
  }
}

// A re-draw reads the source's sampling table, far larger than the caches, at the place its
// first word gives. Every word of the stream that the particles between the walls draw is
// looked at `fetch_distance` words before it is drawn and the entry it would read is fetched:
// whichever of them turns out to be a re-draw's finds its entry in the cache. Words from..to
// ahead of the next one are looked at. (Inlined by force: the compiler takes a procedure that
// only fetches for one without effect and drops its calls.)
constexpr int fetch_distance = 64;  // [words]

[[gnu::always_inline]] inline void fetch_ahead(const Sim& s, int from, int to) {
  const float* table = s.samplers.maxwell_table.data();
  if (table == nullptr) return;  // not built yet
  std::uint32_t w;
  for (int k = from; k <= to; k++)
    if (peek_int32(s.rng, k, w)) __builtin_prefetch(table + table_index(frand_of(w), NTABLE));
}

// Re-draws the velocity of particle i from the source distribution with the probability the
// heating strength gives, keeping the sign of its velocity along the field (the re-draw takes
// three words: the table's, the magnitude and the angle across the field).
void heating(Sim& s, int isp, int i, float v) {
  const int d = v < 0 ? -1 : 1;
  const double x = s.x[isp][i];
  const float u = frand(s);
  fetch_ahead(s, fetch_distance, fetch_distance);
  const bool second =
      s.ht1 != 0 && static_cast<double>(s.nc21) <= x && x <= static_cast<double>(s.nc31);
  const fvec& not_heated = second ? s.heat1 : s.heat;
  // a source that does not heat has no table: it never heats
  if (not_heated.empty() || !(u > not_heated[isp])) return;
  if (second)
    heatup1(s, isp, i, d);
  else
    heatup(s, isp, i, d);
  fetch_ahead(s, fetch_distance - 2, fetch_distance);
}

// What happens to a particle between the walls: window counts, the reset of its return
// counter and heating. Neither its position nor the species' count changes here.
struct Between {
  bool windows, gyrating, heats, magnetised;
  double nc2, nc3;  // the heated region [cells]
};

inline void inside(Sim& s, int isp, int i, double x, const Between& b, const Windows& win) {
  const float v = b.magnetised ? vpar_of(s, isp, i) : s.vx[isp][i];
  if (b.windows) window_bins(win, i, x, v);
  if (b.gyrating) s.c_omt[isp][i] = 0;
  if (b.heats && b.nc2 <= x && x <= b.nc3) heating(s, isp, i, v);
}

// With heating alone, what inside does: scans the particles from i on while they are between
// the walls and heats those in the heated region; returns the first one outside. The velocity
// along the field is formed only for a particle heated.
template <bool magnetised>
int heat_scan(Sim& s, int isp, int i, int n, double xnc, const Between& b) {
  const double* x = s.x[isp].data();  // heating changes velocities only
  const double lo = b.nc2, hi = b.nc3;
  for (; i < n && x[i] >= 0 && x[i] <= xnc; i++)
    if (lo <= x[i] && x[i] <= hi)
      heating(s, isp, i, magnetised ? vpar_of(s, isp, i) : s.vx[isp][i]);
  return i;
}

// A reflected or periodically shifted particle is examined again until it is between the walls;
// one that stands many system lengths outside (a speed far beyond what the time step can
// follow) or at an undefined position would keep the sweep busy for ever, so the run stops.
// Particles gyrating outside the right wall in wall mode 2 are not reflected and are exempt.
void runaway_check(const Sim& s, int isp, double x) {
  constexpr double lengths = 100;  // far beyond any particle a push can still follow
  if (x > static_cast<double>(s.xnc) && s.i_t[isp] == 2) return;
  if (std::fabs(x) <= lengths * static_cast<double>(s.xnc) + 1) return;
  char msg[200];
  std::snprintf(msg, sizeof msg,
                "ADJUST: a particle of species %d stands at x = %g cells, far outside a system of "
                "%g cells: its speed is beyond what the time step can follow",
                isp, x, static_cast<double>(s.xnc));
  throw Fatal(msg);
}

// A walk through the particles the push left outside the walls (or at an undefined
// position), in ascending order.
struct Outside {
  const Sim::OutsideList& l;
  int unit = 0;  // the next unit of the push to read [index]
  int pos = 0;   // the next entry of that unit [index]

  // The first slot from `from` on (from > every slot asked before) that is outside, or n if
  // none is. The slots below n0 are those the list was made of, unchanged since: a wall event
  // refills only the slot it happened at, and that slot is looked at directly. Slots from n0
  // on are twins added in this step's sweeps, looked at one by one.
  int next(const double* x, int from, int n, double xnc) {
    const int units = static_cast<int>(l.count.size());
    for (; unit < units; unit++, pos = 0)
      for (; pos < l.count[static_cast<std::size_t>(unit)]; pos++) {
        const int j = l.at[static_cast<std::size_t>(unit * UNIT + pos)];
        if (j >= from) return j < n ? j : n;
      }
    int j = std::max(from, l.n0);
    while (j < n && between_walls(x[j], xnc)) j++;
    return j;
  }
};

}  // namespace

bool sweep_uses_notes(const Sim& s, int isp) { return s.i_t[isp] != 2 && !(s.ht_sp[isp] > 0); }

namespace {

void sweep(Sim& s, int isp, std::vector<WindowJob>& later) {
  const double xnc = s.xnc;
  const Between b = {s.slow && s.NDP > 0, s.i_t[isp] == 2, s.ht_sp[isp] > 0,
                     s.bmag > 0,          s.nc2,           s.nc3};
  const bool quiet = !b.windows && !b.gyrating && !b.heats;  // nothing to do between the walls
  // with windows alone, the particles are noted during the scan and counted afterwards
  const bool binning = b.windows && !b.gyrating && !b.heats;
  Windows win(s, isp);
  // with nothing to do between the walls, or windows alone, the sweep goes from one particle
  // the push left outside to the next (a sweep without a push before it looks at every
  // particle); the windows then count every particle left, all of them between the walls,
  // which are the particles the scan would have counted
  static const Sim::OutsideList none;
  const bool listed = (quiet || (binning && s.np[isp] < BIN_ALL_MAX)) && sweep_uses_notes(s, isp) &&
                      static_cast<int>(s.outside.size()) == s.nsp &&
                      s.outside[static_cast<std::size_t>(isp)].n0 >= 0;
  Outside outside{listed ? s.outside[static_cast<std::size_t>(isp)] : none};
  int i = 0;
  for (;;) {
    // particles between the walls are the common case: scan them with the count and the
    // position array held locally, which only a wall event changes
    const double* x = s.x[isp].data();
    const int n = s.np[isp];
    // (written so that an undefined position is not taken for one between the walls)
    if (listed) {
      if (i < n && between_walls(x[i], xnc)) i = outside.next(x, i + 1, n, xnc);
    } else if (quiet) {
      while (i < n && between_walls(x[i], xnc)) i++;
    } else if (binning) {
      i = scan_windows(win, x, i, n, xnc);
    } else if (b.heats && !b.windows && !b.gyrating) {
      i = b.magnetised ? heat_scan<true>(s, isp, i, n, xnc, b)
                       : heat_scan<false>(s, isp, i, n, xnc, b);
    } else {
      for (; i < n && x[i] >= 0 && x[i] <= xnc; i++) inside(s, isp, i, x[i], b, win);
    }
    if (i >= n) break;
    runaway_check(s, isp, x[i]);
    // the slot is examined again after a wall event, unless a gyrating particle moves i on
    if (x[i] > xnc)
      right_wall(s, isp, &i);
    else
      left_wall(s, isp, i);
  }
  if (listed && binning) later.push_back({std::move(win), s.x[isp].data(), s.np[isp]});
}

void first_call(Sim& s) {
  s.walls.first = false;
  for (int isp = 0; isp < s.nsp; isp++) {
    s.gridref_l[isp] = s.gridref_l0[isp];
    s.gridref_r[isp] = s.gridref_r0[isp];
  }
  s.walls.extra.assign(s.nsp, fvec(2, 0.0f));
  for (int isp = 0; isp < s.nsp; isp++)
    if (s.inject[isp])
      for (int k = 0; k < 2; k++)
        s.walls.extra[isp][k] = std::fabs(s.enter[isp][k]) > 0 ? 0.5123123f : 0.0f;
  if (s.sourcD != 0)
    for (float& st : s.Stemp) st = 0;
}

// New particles through wall k; the fraction owed is carried to the next push.
void inject_wall(Sim& s, int isp, int k) {
  float& extra = s.walls.extra[isp][k];
  extra += s.enter[isp][k];
  while (extra >= 1) {
    float vx, vy, vz;
    if (k == 0)
      vmaxwell0(s, &vx, &vy, &vz, isp);
    else
      vmaxwell1(s, &vx, &vy, &vz, isp);
    const bool outward = s.i_t[isp] != 0 && k == 1 && s.cs * vx + s.sn * vz > 0;
    if (!outward) {
      const int i = new_particle(s, isp);
      const float u = frand(s);
      s.x[isp][i] = static_cast<float>(s.nc * k) + u * static_cast<float>(s.nstep[isp]) * vx;
      s.vx[isp][i] = vx;
      s.vy[isp][i] = vy;
      s.vz[isp][i] = vz;
      if (k == 0) s.jwall[isp] -= s.q[isp];
    }
    extra -= 1;
  }
}

}  // namespace

void reinj(Sim& s, int* j, int iisp, int* inp) {
  const int i = *j;
  int& count = s.c_omt[iisp][i];
  count += 1;
  if (count > s.count_max[iisp]) {
    // outside for more than a gyration period: it does not come back
    fill_from_last(s, iisp, i, *inp, true);
    return;
  }
  if (count == 1) right_wall_record(s, iisp, i);
  *j += 1;
}

void adjust(Sim& s) {
  if (s.walls.first) first_call(s);
  const bool windows = s.slow && s.NDP > 0;
  for (int isp = 0; isp < s.nsp; isp++) {
    if (s.dinj[isp]) {
      s.jwall[isp] = 0;
      if (windows)
        for (int w = 0; w < s.NDP; w++) {
          for (float& f : s.fe_mid[isp][w]) f = 0;
          for (float& f : s.f_vpar[isp][w]) f = 0;
        }
    }
    s.gridref_l[isp] = static_cast<float>(static_cast<double>(s.gridref_lsramp[isp]) * s.t +
                                          static_cast<double>(s.gridref_l0[isp]));
    s.gridref_r[isp] = static_cast<float>(static_cast<double>(s.gridref_rsramp[isp]) * s.t +
                                          static_cast<double>(s.gridref_r0[isp]));
  }
  std::vector<WindowJob> later;
  for (int isp = 0; isp < s.nsp; isp++)
    if (s.np[isp] > 0 && s.dinj[isp]) sweep(s, isp, later);
  bin_all(later);
  for (Sim::OutsideList& l : s.outside) l.n0 = -1;  // the notes of this push are used up
  for (int isp = 0; isp < s.nsp / 2; isp++)
    if (s.inject[isp] && s.dinj[isp])
      for (int k = 0; k < 2; k++) inject_wall(s, isp, k);
  for (int isp = 0; isp < s.nsp; isp++)
    if (s.dinj[isp]) s.jwall[isp] /= s.nstep[isp] * s.dt;
  if (s.sourcD != 0) psrc(s);
  if (s.sourcD1 != 0) psrc1(s);
}

}  // namespace tesmo
