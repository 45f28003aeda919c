// Scattering of a velocity in a collision: the angle from an anisotropic or isotropic law, a
// uniform azimuth, the recoil loss of an electron on a heavy target, and the rotation of the
// incoming direction by that angle.
#include <cmath>

#include "base/constants.h"
#include "collisions/collisions.h"
#include "collisions/rotate.h"
#include "driver/ardun.h"

namespace tesmo {

namespace {

// Cosine of the scattering angle. For the anisotropic law with a = E*ang, inverting the
// cumulative distribution of the screened-Coulomb-like cross section gives
// c = (a + 2 - 2 (a + 1)^R)/a, forward-peaked at high energy.
double scattering_cosine(Sim& s, float energy, float ang) {
  if (static_cast<double>(energy) < 1e-30) return 1.0;  // no energy: no deflection
  if (static_cast<double>(ang) > 1e-6) {
    const float a = energy * ang;
    const double R = frand(s);
    return ((static_cast<double>(a) + 2.0) - 2.0 * std::pow(static_cast<double>(a) + 1.0, R)) /
           static_cast<double>(a);
  }
  return 1.0 - 2.0 * static_cast<double>(frand(s));
}

}  // namespace

void newvel(Sim& s, float energy, float vel, float* vx, float* vy, float* vz, int itype, int e_flag,
            float ang) {
  const double c = scattering_cosine(s, energy, ang);
  const double sn = std::sqrt(std::fabs(1.0 - c * c));
  const float phi = static_cast<float>(two_pi * static_cast<double>(frand(s)));
  if (e_flag) {
    Sim::CollisionState& st = s.mccs;
    if (st.mm_init) {
      st.mm.assign(s.Nnum, 0.0f);
      // the target is the gas atom or molecule (mn), not the ion the gas is ionized into
      for (int j = 0; j < s.Nnum; j++) st.mm[j] = 2 * s.m[s.ecolsp] / s.mn[j];
      st.mm_init = false;
    }
    // an electron scattered by the angle theta on a target of mass M keeps the fraction
    // 1 - (1 - cos theta) 2m/M of its energy
    vel = static_cast<float>(static_cast<double>(vel) *
                             std::sqrt(1.0 - (1.0 - c) * static_cast<double>(st.mm[itype])));
  }
  const double ux = *vx, uy = *vy, uz = *vz;
  const double up = std::sqrt(ux * ux + uy * uy);
  double nx, ny, nz;
  if (up == 0) {  // along the z axis: the angle is measured from +z
    nx = sn * std::cos(static_cast<double>(phi));
    ny = sn * std::sin(static_cast<double>(phi));
    nz = c;
  } else {
    const Turned n = turn(ux, uy, uz, up, 1.0, c, std::cos(static_cast<double>(phi)),
                          std::sin(static_cast<double>(phi)), sn);
    nx = n.x;
    ny = n.y;
    nz = n.z;
  }
  *vx = static_cast<float>(static_cast<double>(vel) * nx);
  *vy = static_cast<float>(static_cast<double>(vel) * ny);
  *vz = static_cast<float>(static_cast<double>(vel) * nz);
}

}  // namespace tesmo
