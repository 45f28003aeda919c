// Electron-impact excitation of a neutral gas: the wall-region and profile counters, the
// multi-step ionization of the first gas, the choice of the excited channel with its energy
// loss, and the scattering of the electron.
#include <cmath>

#include "collisions/collisions.h"
#include "collisions/mccproc.h"
#include "driver/ardun.h"

namespace tesmo {

namespace {

void count(Sim& s, int j, int e, int p, int cell) {
  if (s.slow) {
    add_event(s, s.extrate[j].data(), s.x[e][p]);
    if (static_cast<float>(cell) <= s.nc05)
      s.Halhs_temp[j] += 1;
    else
      s.Harhs_temp[j] += 1;
  } else if (s.Ef_flag) {
    if (s.x[e][p] <= static_cast<double>(s.nc05))
      s.Halhs_temp[j] += 1;
    else
      s.Harhs_temp[j] += 1;
  }
}

// Energy lost [eV]: the gas's one level, or the level of the channel picked with probability
// proportional to its cross section at E (the slots and the walk: colcrsec.cpp).
float energy_loss(Sim& s, int j, float E, float r, float del) {
  const int n = s.Nexel[j];
  if (n == 0) return s.extengy0[0][j];
  for (int c = 1; c <= n; c++) {
    r -= sigma2(s, j, E, c) * del;
    if (r <= 0) return s.extengy0[c - 1][j];
  }
  return s.extengy0[n][j];
}

}  // namespace

bool excitation(Sim& s, int j, int e, int p, int cell, float& E, float vel, float r, float del) {
  count(s, j, e, p, cell);
  if (j == 0 && s.efi != 0) {
    // the moments of the electron species itself, also for a reflected (twin) electron
    const float p_ef = efsigma(s, s.Tx[s.ecolsp][cell], s.srho[s.ecolsp][cell]);
    if (p_ef > frand(s)) return true;  // still counted as an excitation
  }
  const Velocity v = unit_direction(s, e, p, vel);
  E = E - energy_loss(s, j, E, r, del);
  // an energy left below 0 (the grid rounded the threshold) moves on undeflected with its
  // magnitude
  newvel(s, E, electron_speed(s, e, E), v.vx, v.vy, v.vz, j, 0, s.sctane[1][j]);
  return false;
}

}  // namespace tesmo
