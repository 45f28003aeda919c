// The particles' state: the packed arrays of every species, their charges and masses, the
// sub-cycling, the movers' constants (magnetic rotation, transverse field), the walls' modes
// and the injection from the walls. Positions are in cells, velocities in cells per step.
#pragma once

#include "base/arrays.h"

namespace tesmo {

struct ParticleRecord {
  // ---- species and their packed arrays ----
  int nsp = 0;      // species count, doubled for the reflected twins by alsp [count]
  int MAXLEN = 0;   // particle capacity of each species [particles]
  ivec np;          // [nsp] particles in use [particles]
  dmat x;           // [nsp][MAXLEN] positions [cells]
  fmat vx, vy, vz;  // [nsp][MAXLEN] velocities [cells per step]
  imat c_omt;       // [nsp][MAXLEN] returns to the wall so far, wall mode 2 [count]
  fmat xd;          // [nsp][MAXLEN] float copy of x, made when the phase space is painted [cells]
  fvec q;  // [nsp] charge: per real particle as read, per super-particle after specpar [C], [C/m^2]
  fvec m;  // [nsp] mass [kg]
  fvec qm;         // [nsp] charge-to-mass ratio [C/kg]
  ivec wt;         // [nsp] weight divisor: a super-particle is nc2p/wt real particles [1]
  float nc2p = 0;  // real particles per super-particle for wt = 1 [particles per m^2]
  ivec Index;      // [2^21] bit-reversed quiet-start positions, released after loading [index]

  // ---- sub-cycling ----
  ivec nstep;  // [nsp] sub-cycling factor: the species is pushed every nstep steps [steps]
  ivec dinj;   // [nsp] 1 on the steps where the species is pushed [flag]
  fvec fr_E;   // [nsp] field-push factor dttx*qm, halved with bmag > 0 [cells per step per V/m]
  fmat av_e;   // [nsp][ng] field summed over the sub-cycle [V/m]
  fvec accel;  // [nsp][ng+1] velocity change per push at each node [cells per step]

  // ---- magnetic field and the magnetised mover ----
  float bmag = 0;        // field strength [T]
  float psi = 0;         // field angle to the wall normal: degrees in the deck, [rad] after param
  float cs = 0, sn = 0;  // cos psi, sin psi [1]
  fvec tx, tz, sx, sz, tkv;  // [nsp] rotation constants of the magnetised mover [1]
  ivec count_max;   // [nsp] steps per gyration: the wall-return limit of wall mode 2 [steps]
  ivec i_t;         // [nsp] wall mode of the species: 2 lets it gyrate back [selector]
  float E_y = 0;    // transverse electric field [V/m]
  float x_E = 0;    // ramp width of the transverse field: [m] in the deck, [cells] after param
  int Ey_flag = 0;  // 1 when the transverse field is used [flag]
  fvec Ey, E1y;     // [nsp] transverse-field push constants [cells per step]

  // ---- walls ----
  int reflux = 0;  // wall mode: 0 absorbing, 1 left reflecting, 2 both, 3 periodic [selector]
  float dde = 0;   // amplitude of the initial sinusoidal position perturbation [cells]
  ivec inject;     // [nsp] 1 when the species is injected from a wall [flag]
  fmat enter;      // [nsp][2] injected at the left, right wall per push [super-particles]
  // [nsp][2] injected thermal speeds and drifts: [m/s] as read, [cells per step] after specpar
  fmat vnpart, vnperpt, vnpar0, vnperp0;
  fmat parvell, parvelr;  // [nsp][2^21] injection velocity tables, left, right [cells per step]
  fvec gridref_l0, gridref_r0;          // [nsp] wall reflection probability at t = 0 [1]
  fvec gridref_lsramp, gridref_rsramp;  // [nsp] its rate of change [1/s]
  fvec gridref_l, gridref_r;            // [nsp] current reflection probabilities [1]
  struct AdjustState {                  // the boundary sweep's first-call state
    bool first = true;                  // reflection ramps and carry-overs still to set up [flag]
    fmat extra;  // [nsp][2] fraction of a particle still owed to each wall [particles]
  } walls;
  // The particles outside the walls after this step's push, noted by the mover for the
  // boundary sweep (scratch of one step, not state): unit k of a species' push notes its own
  // in ascending order from slot k*UNIT of `at` on, and their count in `count[k]`.
  struct OutsideList {
    ivec at;      // [MAXLEN] slots of the particles outside [index]
    ivec count;   // [units] particles noted by each unit of the push [count]
    int n0 = -1;  // particles when the list was made, -1 when it was not [particles]
  };
  std::vector<OutsideList> outside;  // [nsp] one list per species [lists]

  // ---- load parameters (released after loading) ----
  // [nsp] initial thermal speeds and drifts: [m/s] as read, [cells per step] after specpar
  fvec vpart, vperpt, vpar0, vperp0;
};

}  // namespace tesmo
