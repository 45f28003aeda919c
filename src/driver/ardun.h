// The state record of a run: what belongs to the run as a whole (grid, time, run control, the
// hooks, the random stream, the run's counters and limits), composed with the record of each
// subsystem, declared in that subsystem's folder. Every member is reached by its one name
// (s.np, s.phi, s.pp, Sim::CoulombState), whichever record declares it. Positions are in
// cells, velocities in cells per step unless a comment says otherwise.
#pragma once

#include <cstdio>
#include <string>

#include "base/arrays.h"
#include "base/fatal.h"
#include "base/hash.h"
#include "collisions/coulomb_state.h"
#include "collisions/neutral_state.h"
#include "diagnostics/diagnostics_state.h"
#include "display/display_state.h"
#include "fields/field_state.h"
#include "output/output_state.h"
#include "particles/particle_state.h"
#include "random/distfunc.h"
#include "random/prest.h"
#include "sources/source_state.h"

namespace tesmo {

struct Sim;

using MoverFn = void (*)(Sim&);    // one push of every species due on this step
using BcFn = float (*)(Sim&);      // wall row of the field solve
using CircuitFn = void (*)(Sim&);  // circuit update after the field solve
using CrossFn = float (*)(float);  // cross section [m^2] at an energy [eV]

struct Sim : ParticleRecord,
             FieldRecord,
             SourceRecord,
             NeutralRecord,
             CoulombRecord,
             DiagnosticsRecord,
             OutputRecord,
             DisplayRecord {
  // ---- grid and geometry ----
  int nc = 0;        // number of grid cells [cells]
  int ng = 0;        // number of grid nodes, nc + 1 [nodes]
  float xnc = 0;     // system length [cells]
  float length = 0;  // distance between the walls [m]
  float dx = 0;      // cell size [m]
  float area = 0;    // wall area [m^2]
  fvec x_array;      // [ng] node positions j*dx [m]

  // ---- time and stepping ----
  float dt = 0;       // time step [s]
  double t = 0;       // simulated time [s]
  int tstep = 0;      // steps done in this run [steps]
  int last_step = 0;  // step at which a run without display ends [steps]
  float vscale = 0;   // velocity unit dx/dt [m/s per cell per step]
  float dttx = 0;     // dt^2/dx: field-push factor [s^2/m]

  // ---- run control ----
  int slow = 0;          // full-diagnostics mode [flag]
  int stopfl = 0;        // stop-criterion test interval, 0 = off [steps]
  float dn = 0;          // stop threshold: per cent in the deck, fraction after param [1]
  int nlast = 0;         // species-0 count at the previous stop test [particles]
  bool settled = false;  // the stop criterion fired: last_step is the end it set [flag]

  // ---- the deck ----
  std::FILE* InputDeck = nullptr;  // open input deck, closed after the species blocks [stream]
  std::string deckName;            // name of the input deck as typed [file name]
  Hash64 deckPrint;                // every value the deck gave but last_step, as read [checksum]

  // ---- hooks, set once at start-up ----
  MoverFn move_p = nullptr;        // the mover of the run [function]
  BcFn bcptr = nullptr;            // the wall row of the field solve [function]
  CircuitFn circuitptr = nullptr;  // the circuit update [function]
  CrossFn fcrs = nullptr;          // the formula the last dec1 chose when no file serves [function]

  // ---- the random stream and the samplers' first-call tables ----
  Mt19937 rng;             // the one random stream [generator]
  SamplerTables samplers;  // first-call tables of the velocity samplers [tables]

  struct PhaseTimes {  // benchmark build only: wall-clock time per phase
    // time in each phase of the cycle and in the whole cycle [s]
    double mover = 0, boundary = 0, collisions = 0, coulomb = 0, nodes = 0, field = 0,
           diagnostics = 0, cycle = 0;
    double particle_steps = 0;  // particles pushed, summed over the steps [particle-steps]
  } phases;
  struct RunCounters {        // the main cycle's own counters
    int currentDumpNo = 0;    // number of the next dump [count]
    int currentDatNo = 0;     // number of the next data file [count]
    int dotstep = 0;          // steps between progress dots, 0 = none [steps]
    long t0 = 0;              // wall-clock start of the timing interval [s since the epoch]
    int output_failures = 0;  // output files that could not be written completely [count]
    int lock_fd = -1;         // the held lock of the deck (beside it), -1 = none [descriptor]
    std::string lock_name;    // the lock file's name [file name]
  } run;

  struct Limits {          // how large a run may be (the fuzzers set them small)
    double storage = 0;    // bytes the arrays may take; 0 = the machine's memory [bytes]
    double particles = 0;  // particle slots, MAXLEN times the species; 0 = no limit [particles]
  } limits;

  Sim();  // defined once, out of line: the member initialisers are compiled in one unit
  Sim(const Sim&) = delete;
  Sim& operator=(const Sim&) = delete;
  ~Sim();
};

inline float frand(Sim& s) { return frand_of(genrand_int32(s.rng)); }

}  // namespace tesmo
