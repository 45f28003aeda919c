// Charge exchange of an ion with a neutral: the ion becomes a neutral of the gas and the
// neutral an ion with the gas velocity, of the same species for the ion's own gas, of the
// other gas's ion species otherwise.
#include "collisions/mccproc.h"
#include "driver/ardun.h"
#include "particles/particles.h"

namespace tesmo {

bool charge_exchange(Sim& s, int j, int k, int sp, int p, const float* vn) {
  if (s.slow) add_event(s, s.chrgxrate[j].data(), s.x[sp][p]);
  const int to = s.icolsp[k];
  if (to == sp) {  // the new ion is of the same species: only the velocity changes
    s.vx[sp][p] = vn[0];
    s.vy[sp][p] = vn[1];
    s.vz[sp][p] = vn[2];
    return false;
  }
  const int n = new_particle(s, to);
  s.x[to][n] = s.x[sp][p];
  s.vx[to][n] = vn[0];
  s.vy[to][n] = vn[1];
  s.vz[to][n] = vn[2];
  // the last picked particle, the last of the species, fills the slot
  moveLastParticle(s, sp, p, 0);
  if (s.i_t[sp] == 2) s.c_omt[sp][p] = 0;
  return true;
}

}  // namespace tesmo
