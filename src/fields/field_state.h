// The fields' state: node counts and charge density, potential and field, the wall charge,
// the external circuit and its drive, and the field solver's own first-call state.
#pragma once

#include "base/arrays.h"

namespace tesmo {

struct FieldRecord {
  // ---- charge and field ----
  float epsilon = 0;   // permittivity: relative in the deck, [F/m] after param
  float se = 0;        // dx^2/epsilon: Poisson source factor [m^3/F]
  fmat srho;           // [nsp][ng] particle count per node, divided by wt [particles]
  fvec rho;            // [ng] charge density [C/m^3]
  float rhoback = 0;   // uniform background charge density [C/m^3]
  fvec phi;            // [ng] potential, phi[nc] = 0 [V]
  fvec e;              // [ng] electric field [V/m]
  int field = 0;       // field-solve mode, 0 = none [selector]
  int nsmoothing = 0;  // smoothing passes of the charge assignment [count]
  fvec jwall;          // [nsp] current density into the left wall [A/m^2]
  float backj = 0;     // background wall current density [A/m^2]
  float jp = 0;        // backj plus the sum of jwall [A/m^2]

  // ---- external circuit and wall charge ----
  float extr = 0;      // series resistance [Ohm]
  float extl = 0;      // series inductance [H]
  float extc = 0;      // series capacitance [F]
  char src = 0;        // 'I' or 'i' selects a current source [selector]
  float dcbias = 0;    // dc level of the drive [V], or [A] for a current source
  float ramp = 0;      // slope of the drive [V/s], or [A/s]
  float acbias = 0;    // amplitude of the ac drive [V], or [A]
  float w0 = 0;        // drive frequency: [Hz] in the deck, [rad/s] after param
  float theta0 = 0;    // drive phase: degrees in the deck, [rad] after param
  int dcramped = 0;    // 0 = dc + ramp + ac; otherwise a rise to the dc value [selector]
  float risetime = 0;  // rise time of a ramped drive [s]
  // circuit charge and its history, in double: the series circuit forms them from terms
  // L/dt^2 of about 1e16 whose sum cancels almost every digit (the dump keeps them as floats)
  double extq = 0;     // charge of the circuit now [C]
  double extq_1 = 0;   // the same one step earlier [C]
  double extq_2 = 0;   // two steps earlier [C]
  double extq_3 = 0;   // three steps earlier [C]
  float exti = 0;      // external current [A]
  float sigma = 0;     // left-wall surface charge [C/m^2]
  float oldsigma = 0;  // the same one step earlier [C/m^2]
  float b0 = 0;        // coefficient of the first solved node [1]
  int cappa = 0;       // elimination form selector [selector]
  int nstrt = 0;       // first node whose potential is solved [node]

  struct SolverState {  // the field solver's first-call state
    bool first = true;  // rpot or the work array still to come [flag]
    fvec gam;           // [ng] work array of the tridiagonal solve [1]
    // series R-L-C coefficients, in double: they nearly cancel when L/dt^2 is far above 1/C
    double a0 = 0;  // 1/C + 2.25 L/dt^2 + 1.5 R/dt: factor of the new charge [V/C]
    double a1 = 0, a2 = 0, a3 = 0, a4 = 0;  // factors of the four earlier charges [V/C]
    bool replay = false;  // the next solve replays the restored step of the R-L-C circuit [flag]
    double replay_k = 0;  // its history term, from the dumped charge and potential [C]
  } solver;
};

}  // namespace tesmo
