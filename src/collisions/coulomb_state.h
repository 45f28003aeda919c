// The Coulomb collisions' state: the strength of each colliding species and of the
// species-0-species-1 pair, the Coulomb logarithms, and the pairing's scratch arrays.
#pragma once

#include <vector>

#include "base/arrays.h"

namespace tesmo {

struct CoulombRecord {
  int ccc = 0;        // species 0..ccc-1 collide, 0 = off [count]
  float n_av = 0;     // density of the Coulomb logarithm [m^-3]
  float cc_coef = 0;  // strength multiplier, 0 = none [1]
  int cc_step = 0;    // collision interval [steps]
  float lsq_n = 0;    // 0.5 ln(n_av), n_av in m^-3 [1]
  // [ccc] strength of like-particle collisions: times the node counts and over |u|^3 it is
  // the mean square angle of a pair [(cells per step)^3 per particle]
  fvec pp;
  fvec LL;   // [ccc] Coulomb logarithm [1]
  fvec Z;    // [ccc] charge number [1]
  fvec miu;  // [ccc] mass [electron masses]
  // [ccc][nc][cell list]: indices of the particles of each cell in the order drawn, filled
  // when ccc > 1; the lists grow as needed [index]
  std::vector<imat> Ldav;
  float m_0 = 0, m_1 = 0;  // mass fractions m_0/(m_0 + m_1), m_1/(m_0 + m_1) of the pair [1]
  float pp_01 = 0;  // strength of the species 0-1 pair, as pp [(cells per step)^3 per particle]
  float LL_01 = 0;  // Coulomb logarithm of the pair [1]

  // A particle's copy for the pairing: the random order moves the copies themselves, so it
  // fetches one cache line per particle drawn.
  struct alignas(32) Member {
    float v[3];  // velocity (vx, vy, vz) [cells per step]
    int cell;    // cell of the particle, -1 beyond the system [index]
    int index;   // the particle's place in the species' arrays [index]
  };

  // The random variates of one collision.
  struct Draws {
    float phi;  // azimuth [rad]
    float R;    // variate of the polar angle [1]
    float iso;  // variate of the isotropic polar angle, -1 when the small-angle law holds [1]
  };

  // A collision of the pairing whose variates are drawn and whose turn is still to come.
  struct Pending {
    Member *a, *b;  // the pair's copies [-]
    float coef;     // collision coefficient of the pair's cell [(cells per step)^3]
    Draws d;        // its random variates [-]
  };

  struct CoulombState {     // the Coulomb pairing's scratch, allocated on the first call
    bool init_flag = true;  // the arrays are still to be allocated [flag]
    // [ccc][np] the particles of each species, in the order drawn once the pairing has run [-]
    std::vector<std::vector<Member>> members;
    std::vector<std::vector<Member>> ordered;  // [2][np] species 0 and 1 by particle index [-]
    ivec col;  // [nc] 1-based slot of the copy waiting in each cell, 0 = none [index]
    std::vector<Pending> pending;  // the current pass's collisions, in the order drawn [-]
    fvec ppl;  // [nc] collision coefficient of the current species per cell [(cells per step)^3]
  } ccs;
};

}  // namespace tesmo
