// Electron-impact ionization: a new electron and a new ion at the incident electron's place,
// and the energy sharing between the two electrons: an analytic
// law for the formula and oxygen gases, equal shares for a table set, and for hydrogen isotopes a
// rejection sampler of the released electron's energy from the differential cross section of atomic
// hydrogen.
#include <cmath>

#include "collisions/collisions.h"
#include "collisions/mccproc.h"
#include "driver/ardun.h"
#include "particles/particles.h"
#include "random/distfunc.h"

namespace tesmo {

// t = E/I; the released electron gets I (w - 1). Proposals are uniform on [1, (t + 1)/2]
// (the released electron is by convention the slower one); M bounds the target density.
float feh_ecr(Sim& s, float e_p) {
  const double t = e_p;
  const double lt = std::log(t);
  const double bound = (1 - 1 / t) + 1 / (t * t) + 0.49911 * lt;
  for (;;) {
    const float w = static_cast<float>(1 + static_cast<double>(frand(s)) * (t - 1) * 0.5);
    const double M = static_cast<double>(frand(s)) * bound;
    const float w2 = w * w, w3 = w2 * w;
    const float tw = e_p - w;
    const double f = 1.0 / static_cast<double>(w2) +
                     1.0 / ((static_cast<double>(tw) + 1.0) * (static_cast<double>(tw) + 1.0)) -
                     1.0 / (static_cast<double>(w) * (static_cast<double>(tw) + 1.0)) +
                     lt *
                         (0.75206 / static_cast<double>(w) - 0.014353 -
                          0.29548 / static_cast<double>(w2) + 0.056884 / static_cast<double>(w3)) /
                         static_cast<double>(w3);
    if (!(M > f)) return w;
  }
}

void Escat(Sim& s, float* en1, float* en2, int i) {
  const float E = *en1;
  const float I = s.ionengy0[i];
  const int code = s.Hydion[i];
  float E1, E2;
  if (!(E > I)) {
    // An ionization at or below the threshold: only the multi-step path (an excitation that
    // ionizes an already excited atom) gets here, and a grid cell that rounds the threshold.
    // The incident electron spends all it has, the pair leaves at rest: no energy is made.
    E1 = E2 = 0;
  } else if (code == 0 || code == 4) {
    // E2 = 10 tan(R atan(X/20)) follows a Lorentzian-like spectrum of width 10 eV, at most X/2
    const float X = E - I;
    E2 = static_cast<float>(
        10 * std::tan(static_cast<double>(frand(s)) * std::atan(static_cast<double>(X) / 20.0)));
    E1 = X - E2;
  } else if (code == 5) {
    // a table set: the excess is shared equally between the two electrons
    const float X = E - I;
    E2 = X / 2;
    E1 = X - E2;
  } else if (code < 4) {
    const float w = feh_ecr(s, E / I);
    E2 = static_cast<float>(static_cast<double>(I) * (static_cast<double>(w) - 1.0));
    E1 = E - (I + E2);
  } else {
    throw Fatal("Data for ionization is missing");
  }
  *en1 = E1;
  *en2 = E2;
}

void ionization(Sim& s, int j, int e, int p, int cell, float E, float vel) {
  const int ion = s.icolsp[j];
  const int fresh = s.ecolsp;  // the released electron was never reflected, also when e is a twin
  need_room(s, fresh);         // both species must have room before either is written
  need_room(s, ion);
  const Velocity v = unit_direction(s, e, p, vel);
  float E2 = 0;
  Escat(s, &E, &E2, j);
  const int n = new_particle(s, fresh);  // leaves along the incident direction, then scattered
  s.vx[fresh][n] = *v.vx;
  s.vy[fresh][n] = *v.vy;
  s.vz[fresh][n] = *v.vz;
  newvel(s, E2, electron_speed(s, e, E2), &s.vx[fresh][n], &s.vy[fresh][n], &s.vz[fresh][n], j, 0,
         s.sctane[2][j]);
  s.x[fresh][n] = s.x[e][p];
  const int m = new_particle(s, ion);  // born with a velocity of the gas
  fmaxwell(s, &s.vx[ion][m], &s.vy[ion][m], &s.vz[ion][m], s.Tneut[j][cell]);
  s.x[ion][m] = s.x[e][p];
  newvel(s, E, electron_speed(s, e, E), v.vx, v.vy, v.vz, j, 0, s.sctane[2][j]);
  if (s.slow) add_event(s, s.ionrate[j].data(), s.x[ion][m]);
}

}  // namespace tesmo
