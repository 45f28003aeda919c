// Elastic collisions with the neutral gases: an electron is turned and loses its recoil on
// the heavy target; an ion's relative velocity is turned in the centre-of-mass frame.
#include "collisions/collisions.h"
#include "collisions/mccproc.h"
#include "driver/ardun.h"

namespace tesmo {

ElasticJob elastic_draws(Sim& s, int j, int e, int p, float E, float vel) {
  const float ang = s.sctane[0][j];
  return {
      e, p, E, vel, recoil_ratios(s)[static_cast<std::size_t>(j)], ang, scatter_draws(s, E, ang)};
}

void finish_elastic(Sim& s, const ElasticJob& job) {
  const Velocity v = unit_direction(s, job.e, job.p, job.vel);
  scatter(job.d, job.E, job.vel, v.vx, v.vy, v.vz, true, job.mm, job.ang);
}

void elastic_electron(Sim& s, int j, int e, int p, float E, float vel) {
  finish_elastic(s, elastic_draws(s, j, e, p, E, vel));
}

void elastic_ion(Sim& s, int j, int k, int sp, int p, float E, float vel, float* g,
                 const float* vn) {
  for (int d = 0; d < 3; d++) g[d] /= vel;
  newvel(s, E, vel, &g[0], &g[1], &g[2], k, 0, s.sctang[j][k]);
  // v' = V_cm + (m_n/(m_n + m_i)) g' with V_cm = v - (m_n/(m_n + m_i)) g: the relative speed
  // is kept, only its direction turns
  const float mu = s.nimiu[j][k];
  float* v[3] = {&s.vx[sp][p], &s.vy[sp][p], &s.vz[sp][p]};
  for (int d = 0; d < 3; d++) *v[d] = *v[d] + (vn[d] + g[d] - *v[d]) * mu;
}

}  // namespace tesmo
