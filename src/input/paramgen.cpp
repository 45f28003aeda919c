// Derived run parameters: grid and time units, deck positions and angles in run units, source
// strengths in super-particles per step, the diagnostic mode and the choice of the mover.
#include <cmath>
#include <cstdio>
#include <string>

#include "base/check.h"
#include "base/constants.h"
#include "driver/ardun.h"
#include "input/input.h"
#include "particles/mover.h"

namespace tesmo {

namespace {

// Centre, edges and strength of one volume source; `which` is "first" or "second".
void source_region(Sim& s, int kind, float& Src, float& L_s, float& nc05, float& nc2, float& nc3,
                   float& ht, const char* which, const char* small_msg) {
  Src = std::fabs(Src);
  nc05 = std::fabs(nc05);
  if (static_cast<double>(nc05) < 1e-20)
    nc05 = static_cast<float>(s.nc * 0.5);  // 0 puts the source in the middle
  else
    nc05 = nc05 / s.dx;
  if (kind == 0) {
    ht = 0;
    return;
  }
  nc2 = nc05 - L_s / s.dx;
  nc3 = L_s / s.dx + nc05;
  if (nc2 < 0 || nc3 > s.nc)
    throw Fatal(std::string("START: Check the position of the middle, or the size of the ") +
                which + " source!");
  if (L_s < s.dx) throw Fatal(small_msg);
  // rate times the region volume 2 L_s area and one step; a negative kind has a cosine
  // profile of peak Src, whose integral over the region is (4/pi) L_s area dt Src
  if (kind > 0)
    Src = static_cast<float>(static_cast<double>(Src) * (2.0 * static_cast<double>(s.dt)) *
                             static_cast<double>(L_s) * static_cast<double>(s.area) /
                             static_cast<double>(s.nc2p));
  else
    Src = static_cast<float>(static_cast<double>(Src) * (8.0 * static_cast<double>(s.dt)) *
                             static_cast<double>(L_s) * static_cast<double>(s.area) /
                             static_cast<double>(s.nc2p) / two_pi);
  L_s = static_cast<float>(2.0 * static_cast<double>(L_s) /
                           static_cast<double>(s.dx));  // from here on the full width in cells
}

void neutral_pairs(Sim& s) {
  s.icollns = 0;
  for (int i = 0; i < s.Nnum; i++)
    for (int k = 0; k < s.Nnum; k++) {
      bool on = s.HH[i][k] != 0 || s.achrgx[i][k] > 0 || s.bchrgx[i][k] > 0 || s.ascat[i][k] > 0 ||
                s.bscat[i][k] > 0;
      s.icollisional[i][k] = on ? 1 : 0;
      if (on) s.icollns = 1;
    }
  for (int i = 0; i < s.Nnum; i++) {
    if (s.n_neut_L[i] == 2) {
      if (!(s.dlabda[i] > 0)) throw Fatal(" labda = 0");
      s.dlabda[i] = s.dx / s.dlabda[i];  // inverse length in cells
    } else if (s.n_neut_L[i] == 3) {
      s.dlabda[i] = s.dlabda[i] / s.dx;
    }
  }
}

void choose_mover(Sim& s) {
  if (s.Ey_flag == 1) {
    s.x_E = s.x_E / s.dx;
    s.move_p = movebe;
  } else if (s.bmag > 0) {
    s.move_p = s.field != 0 ? moveb : moveb0;
  } else {
    s.move_p = s.field != 0 ? move1 : move0;
  }
}

}  // namespace

void param(Sim& s) {
  s.xnc = static_cast<float>(s.nc);
  s.ng = s.nc + 1;
  s.dx = s.length / s.nc;
  s.dttx = s.dt * s.dt / s.dx;
  s.vscale = s.dx / s.dt;
  s.freq_hi = s.nfft / 2;
  if (s.nfft != 0) s.df = 1 / (s.nfft * s.dt);
  s.dshort = std::fabs(s.dshort);
  s.theta0 = static_cast<float>(static_cast<double>(s.theta0) * rad_per_deg);
  s.psi = static_cast<float>(static_cast<double>(s.psi) * rad_per_deg);
  s.cs = static_cast<float>(std::cos(static_cast<double>(s.psi)));
  s.sn = static_cast<float>(std::sin(static_cast<double>(s.psi)));
  s.w0 = static_cast<float>(static_cast<double>(s.w0) * two_pi);
  s.epsilon = static_cast<float>(static_cast<double>(s.epsilon) * vacuum_permittivity);
  s.se = s.dx * s.dx / s.epsilon;
  s.extq_3 = s.extq_2 = s.extq_1 = s.extq;
  s.interval = 1;
  for (int w = 0; w < s.NDP; w++) {
    s.xs_mid[w] = s.xs_mid[w] / s.dx;
    s.xf_mid[w] = s.xf_mid[w] / s.dx;
  }
  if (s.ccc != 0) s.lsq_n = static_cast<float>(0.5 * std::log(static_cast<double>(s.n_av)));
  s.bmag = std::fabs(s.bmag);
  if (s.nfft1 == 0) s.nfft1 = 1;
  for (int i = 0; i < 2; i++) {
    s.poth[i] = s.poth[i] / s.dx;
    s.potpos[i] = static_cast<int>(s.poth[i]);
  }
  s.Ey_flag = (s.bmag > 0 && std::fabs(s.E_y) > 0 && s.field != 0) ? 1 : 0;
  // the run units must be usable even where each deck value is: a ratio can still overflow
  const std::string units = "START: input deck " + s.deckName + ", run units derived from group 1";
  positive(s.dx, units, "cell size dx = length/nc");
  positive(s.vscale, units, "velocity unit vscale = dx/dt");
  positive(s.dttx, units, "push factor dttx = dt*dt/dx");
  positive(s.se, units, "Poisson factor se = dx*dx/epsilon");
  choose_mover(s);

  source_region(s, s.sourcD, s.Src, s.L_s, s.nc05, s.nc2, s.nc3, s.ht, "first", " L_s<dx");
  source_region(s, s.sourcD1, s.Src1, s.L_s1, s.nc051, s.nc21, s.nc31, s.ht1, "second", " L_s1<dx");

  if (s.Nnum != 0) {
    neutral_pairs(s);
  } else {
    s.ecollisional = 0;
    s.efi = 0;
  }

  const bool full = s.slow || s.stopfl;
  if (full) {
    s.Ef_flag = 0;
    s.datfile = 1;
  } else {
    s.datfile = s.Ef_flag ? 2 : 3;
  }
  if (s.slow) s.stopfl = 0;
  if (s.stopfl) {
    s.nlast = 0;
    s.mflag = 0;  // no movie in stop-criterion runs
    s.dn = s.dn / 100;
  }
  if (s.datstep == 0) s.datstep = s.nfft;
  if (!s.slow && !s.stopfl) {
    s.nfft = 0;
    s.T_diag = 0;
  }
  if (full && s.T_diag)
    s.qtp = 1;
  else if (full)
    s.qtp = 2;
  else if (s.mflag)
    s.qtp = 3;
  else if (s.efi)
    s.qtp = 4;
  else
    s.qtp = 0;

  if (s.dcramped != 0) {
    if (s.dcbias * s.ramp < 0) {
      std::fprintf(stderr, "\nWARNING: Ramp and dcbias have opposite signs.");
      std::fprintf(stderr, "\nThe external source will be discontineous!\n\n");
    }
    if (s.ramp != 0)
      s.risetime = std::fabs(s.dcbias) / std::fabs(s.ramp);
    else
      s.risetime = static_cast<float>(pi / static_cast<double>(s.w0));
  }
}

}  // namespace tesmo
