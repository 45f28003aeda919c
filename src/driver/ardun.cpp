// The program proper: seeding, start-up, step zero and the main time-step cycle with its
// progress dots, periodic files and the steady-state stop criterion.
#include "driver/ardun.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>

#include "collisions/collisions.h"
#include "diagnostics/diagnostics.h"
#include "display/display.h"
#include "display/vanplot/vanplot.h"
#include "driver/driver.h"
#include "fields/fields.h"
#include "output/filenames.h"
#include "output/outfile.h"
#include "output/output.h"
#include "particles/particles.h"

#ifdef TESMO_BENCH
#include <chrono>
#define PHASE_START() auto phase_t0 = std::chrono::steady_clock::now()
#define PHASE_RESTART() phase_t0 = std::chrono::steady_clock::now()
#define PHASE_END(slot)                                                          \
  do {                                                                           \
    auto phase_t1 = std::chrono::steady_clock::now();                            \
    s.phases.slot += std::chrono::duration<double>(phase_t1 - phase_t0).count(); \
    phase_t0 = phase_t1;                                                         \
  } while (0)
#else
#define PHASE_START() (void)0
#define PHASE_RESTART() (void)0
#define PHASE_END(slot) (void)0
#endif

namespace tesmo {

Sim::Sim() = default;

Sim::~Sim() {
  if (InputDeck) std::fclose(InputDeck);
  unlock_deck(*this);
}

int dot_interval(int dmpstep) { return dmpstep <= 99 ? dmpstep : dmpstep / 100; }

namespace {

// "dmp (N); dt= MMm SSs" with the wall-clock time since the start of the interval.
void timing_line(Sim& s) {
  long elapsed = static_cast<long>(std::time(nullptr)) - s.run.t0;
  std::printf("dmp (%d); dt= %3dm %2ds\n", s.run.currentDumpNo, static_cast<int>(elapsed / 60),
              static_cast<int>(elapsed % 60));
  std::fflush(stdout);
}

// A driver's dump; its companion records the numbers the next dump and data file take once
// this step's files are written.
void write_dump(Sim& s, bool data_file_follows) {
  const Sim::RunCounters& r = s.run;
  Dump(s, dump_name(s, r.currentDumpNo), r.currentDumpNo + 1,
       r.currentDatNo + (data_file_follows ? 1 : 0));
  DumpCoords(s, s.dargv6, s.dargv7, r.currentDumpNo);
}

// The particle count of species 0 has settled when it changed by less than dn since the last
// test: run nfft more steps with full diagnostics, then end.
void stop_criterion(Sim& s) {
  if (s.stopfl == 0 || s.tstep % s.stopfl != 0 || s.np[0] == 0) return;
  float d = std::fabs(1.0f - static_cast<float>(s.nlast) / static_cast<float>(s.np[0]));
  if (s.dn > d) {
    s.last_step = s.tstep + s.nfft;
    s.settled = true;
    s.slow = 1;
    s.stopfl = 0;
  } else {
    s.nlast = s.np[0];
  }
}

// A run continued exactly: the step-zero pass above recomputed what the dumped step had left,
// and the companion sets it back. The step count goes on, so the deck's last_step counts the
// steps of this part of the run, as for every continued run; the file numbers go on from the
// companion's unless the command line gives the dump's number.
void continue_counters(Sim& s) {
  reapply_state(s);
  const Carry& c = s.continuation.carry;
  if (s.start_step_for_dump <= 0) {
    s.run.currentDumpNo = c.next_dump;
    s.run.currentDatNo = c.next_dat;
  }
  // the end the stop criterion set holds unless the dump was written there: then the run
  // that settled is over, and this one takes the deck's steps
  s.settled = c.settled != 0 && c.settled_end > s.tstep;
  if (s.settled)
    s.last_step = c.settled_end;
  else if (s.last_step > 0)
    s.last_step =
        static_cast<int>(std::min<long>(static_cast<long>(s.last_step) + s.tstep, INT_MAX));
}

}  // namespace

bool cycle_step(Sim& s) {
  Sim::RunCounters& r = s.run;
  if (s.tstep != 0 && r.dotstep != 0 && s.tstep % r.dotstep == 0) {
    std::printf(".");
    std::fflush(stdout);
  }
  // 1. the display's events (display/vanplot/vpevent.cpp), then the clock and the species due
  if (s.dwindow) vanplot::VpEvent();
  s.t += static_cast<double>(s.dt);
  s.tstep++;
  if (s.tstep > 2048000000) throw Fatal("Too many time steps", false);
  for (int isp = 0; isp < s.nsp; isp++) s.dinj[isp] = s.tstep % s.nstep[isp] == 0 ? 1 : 0;
#ifdef TESMO_BENCH
  for (int isp = 0; isp < s.nsp; isp++) s.phases.particle_steps += s.dinj[isp] * s.np[isp];
  const auto cycle_t0 = std::chrono::steady_clock::now();
#endif
  PHASE_START();
  // 2. push: the mover chosen at start-up (particles/mover.cpp)
  s.move_p(s);
  PHASE_END(mover);
  // 3. walls, injection, volume sources and surface emission (particles/padjus.cpp)
  adjust(s);
  PHASE_END(boundary);
  // 4. collisions with the neutral gases (collisions/mcc.cpp); the other threads meanwhile
  // finish the elastic collisions and, in a fast run, count the particles the collisions have
  // settled (driver/overlap.cpp)
  std::optional<CountsAhead> ahead;
  if (collisions_beside(s)) {
    if (counts_beside(s)) ahead.emplace(s.nsp, s.nc + 1);
    collide_beside(s, ahead ? &*ahead : nullptr);
  } else if (s.Nnum != 0) {
    mcc(s);
  }
  PHASE_END(collisions);
  for (int isp = 0; isp < s.nsp; isp++)
    if (s.np[isp] > s.MAXLEN) {
      char msg[128];
      std::snprintf(msg, sizeof msg, "ADJUST: too many particles, species %d: %d max=%d\n", isp,
                    s.np[isp], s.MAXLEN);
      throw Fatal(msg, false);
    }
  PHASE_RESTART();
  // 5. Coulomb collisions every cc_step steps (collisions/bincc.cpp)
  if (s.ccc != 0 && s.tstep % s.cc_step == 0) bincc(s);
  PHASE_END(coulomb);
  // 6. node counts, moments and charge density (fields/pflmv.cpp, fields/prof.cpp)
  accum(s, ahead ? &*ahead : nullptr);
  PHASE_END(nodes);
  // 7. field solve and circuit (fields/psolver.cpp)
  if (s.field != 0) fields(s);
  PHASE_END(field);
  // 8. histories, averages and spectra (diagnostics/histfft.cpp)
  history(s);
  PHASE_END(diagnostics);
  // 9. the movie (output/movie.cpp)
  if (s.mflag != 0) movf(s, s.dargv2, s.mvstep, s.mflag);
#ifdef TESMO_BENCH
  s.phases.cycle +=
      std::chrono::duration<double>(std::chrono::steady_clock::now() - cycle_t0).count();
#endif

  // 10. the last step of a batch run: its dump and data file (output/dmprest.cpp, datfile.cpp)
  if (s.dwindow == 0 && s.tstep == s.last_step) {
    // the stop test of this step still goes into the final dump's companion, as it would in
    // a run that went on
    stop_criterion(s);
    write_dump(s, true);
    cridatfile(s, s.datfile, s.dargv1, s.dargv1a, r.currentDatNo);
    timing_line(s);
    return true;
  }
  // 11. the stop criterion (here), the periodic dump and data file (output/dmprest.cpp,
  // output/datfile.cpp), and the display's redraw (display/vanplot/vpevent.cpp)
  stop_criterion(s);
  if (s.dmpstep != 0 && s.tstep % s.dmpstep == 0) {
    write_dump(s, s.tstep % s.datstep == 0);
    timing_line(s);
    r.t0 = static_cast<long>(std::time(nullptr));
    r.currentDumpNo++;
  }
  if (s.tstep % s.datstep == 0) {
    cridatfile(s, s.datfile, s.dargv1, s.dargv1a, r.currentDatNo);
    r.currentDatNo++;
  }
  if (s.dwindow) vanplot::VpUpdate();
  return false;
}

void prepare_run(Sim& s, int argc, char** argv) {
  static const std::uint32_t init[4] = {0x123, 0x234, 0x345, 0x456};
  init_by_array(s.rng, init, 4);
  display_title();
  start(s, argc, argv);
  // nothing is written before this run holds its deck; then what an interrupted run of the
  // deck left half-written goes
  lock_deck(s);
  remove_temporaries(s.dargv2);
  Sim::RunCounters& r = s.run;
  r.currentDumpNo = r.currentDatNo = s.start_step_for_dump > 0 ? s.start_step_for_dump + 1 : 0;
  r.dotstep = dot_interval(s.dmpstep);
  if (s.dwindow) InitWindows(s, argc, argv);
  accum(s);
  if (s.field != 0) fields(s);
  history(s);
  if (s.continuation.exact) continue_counters(s);
  r.t0 = static_cast<long>(std::time(nullptr));
}

int run(Sim& s, int argc, char** argv) {
  // a file-size limit makes a write fail (and be reported) instead of ending the process
  std::signal(SIGXFSZ, SIG_IGN);
  prepare_run(s, argc, argv);
  while (!cycle_step(s)) {
  }
#ifdef TESMO_BENCH
  const double n = s.phases.particle_steps > 0 ? s.phases.particle_steps : 1;
  std::printf(
      "\nns per particle per step: cycle %.2f  mover %.2f  boundary and sources %.2f  "
      "neutral collisions %.2f  Coulomb collisions %.2f  node counts %.2f  field solve %.2f  "
      "diagnostics %.2f  (%.3g particle-steps)\n",
      1e9 * s.phases.cycle / n, 1e9 * s.phases.mover / n, 1e9 * s.phases.boundary / n,
      1e9 * s.phases.collisions / n, 1e9 * s.phases.coulomb / n, 1e9 * s.phases.nodes / n,
      1e9 * s.phases.field / n, 1e9 * s.phases.diagnostics / n, s.phases.particle_steps);
#endif
  if (s.run.output_failures > 0) {
    std::printf(
        "The run reached its end, but %d output file%s could not be written completely "
        "(see above).\n",
        s.run.output_failures, s.run.output_failures == 1 ? "" : "s");
    return 1;
  }
  return 0;  // a normal end
}

}  // namespace tesmo
