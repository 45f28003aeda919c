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

// Cosine of the scattering angle from its draw. For the anisotropic law with a = E*ang,
// inverting the cumulative distribution of the screened-Coulomb-like cross section gives
// c = (a + 2 - 2 (a + 1)^R)/a, forward-peaked at high energy.
double scattering_cosine(const ScatterDraws& d, float energy, float ang) {
  switch (d.law) {
    case ScatterDraws::ANISOTROPIC: {
      const float a = energy * ang;
      const double R = d.u;
      return ((static_cast<double>(a) + 2.0) - 2.0 * std::pow(static_cast<double>(a) + 1.0, R)) /
             static_cast<double>(a);
    }
    case ScatterDraws::ISOTROPIC:
      return 1.0 - 2.0 * static_cast<double>(d.u);
    default:
      return 1.0;  // no energy: no deflection
  }
}

}  // namespace

ScatterDraws scatter_draws(Sim& s, float energy, float ang) {
  ScatterDraws d;
  if (static_cast<double>(energy) < 1e-30)
    d.law = ScatterDraws::NONE;
  else if (static_cast<double>(ang) > 1e-6)
    d.law = ScatterDraws::ANISOTROPIC;
  else
    d.law = ScatterDraws::ISOTROPIC;
  if (d.law != ScatterDraws::NONE) d.u = frand(s);
  d.uphi = frand(s);
  return d;
}

const fvec& recoil_ratios(Sim& s) {
  Sim::CollisionState& st = s.mccs;
  if (st.mm_init) {
    st.mm.assign(s.Nnum, 0.0f);
    // the target is the gas atom or molecule (mn), not the ion the gas is ionized into
    for (int j = 0; j < s.Nnum; j++) st.mm[j] = 2 * s.m[s.ecolsp] / s.mn[j];
    st.mm_init = false;
  }
  return st.mm;
}

void scatter(const ScatterDraws& d, float energy, float vel, float* vx, float* vy, float* vz,
             bool recoil, float mm, float ang) {
  const double c = scattering_cosine(d, energy, ang);
  const double sn = std::sqrt(std::fabs(1.0 - c * c));
  const float phi = static_cast<float>(two_pi * static_cast<double>(d.uphi));
  // an electron scattered by the angle theta on a target of mass M keeps the fraction
  // 1 - (1 - cos theta) 2m/M of its energy
  if (recoil)
    vel = static_cast<float>(static_cast<double>(vel) *
                             std::sqrt(1.0 - (1.0 - c) * static_cast<double>(mm)));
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

void newvel(Sim& s, float energy, float vel, float* vx, float* vy, float* vz, int itype, int e_flag,
            float ang) {
  const ScatterDraws d = scatter_draws(s, energy, ang);
  const float mm = e_flag ? recoil_ratios(s)[static_cast<std::size_t>(itype)] : 0.0f;
  scatter(d, energy, vel, vx, vy, vz, e_flag != 0, mm, ang);
}

}  // namespace tesmo
