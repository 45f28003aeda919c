// One secondary particle from a wall: a half-Maxwellian velocity at the emission temperature,
// paid for out of the primary's remaining energy, started within one step's flight of the wall.
#include <cmath>

#include "collisions/somef.h"
#include "driver/ardun.h"
#include "particles/particles.h"
#include "random/distfunc.h"
#include "sources/sources.h"

namespace tesmo {

void secinj(Sim& s, int ipr, int isp, int itp, float* E, float svt, int k) {
  float Ep_r = *E;
  const int i = new_particle(s, isp);
  float* vx = &s.vx[isp][i];
  float* vy = &s.vy[isp][i];
  float* vz = &s.vz[isp][i];
  secdist(s, vx, vy, vz, itp);  // unit temperature, vx >= 0
  const float Es = Ep(s, isp, i);
  const float Erel = s.Escale[isp] / s.Escale[ipr];  // secondary energy in the primary's units
  Ep_r -= ((Es * svt) * svt) * Erel;
  float scale;
  if (Ep_r > 0) {
    *E = Ep_r;
    scale = svt;
  } else {
    // the primary cannot pay for a thermal secondary: it gets a random share of what is left
    Ep_r = frand(s) * (*E);
    *E -= Ep_r;
    scale = Es > 0 ? static_cast<float>(std::sqrt(static_cast<double>(Ep_r / Es / Erel))) : 0.0f;
  }
  *vx *= scale;
  *vy *= scale;
  *vz *= scale;
  if (k == 0) {
    s.x[isp][i] = frand(s) * *vx;
  } else {
    *vx = -*vx;
    s.x[isp][i] = frand(s) * *vx + s.xnc;
  }
}

}  // namespace tesmo
