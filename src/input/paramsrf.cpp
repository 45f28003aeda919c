// Wall-emission channels of one species: emission constants in run units, the walls that
// emit, the compaction of channels that cannot emit, and the emission-speed tables.
#include <cstdio>

#include "driver/ardun.h"
#include "input/input.h"
#include "random/distfunc.h"

namespace tesmo {

namespace {

void move_channel(Sim& s, int isp, int from, int to) {
  s.secsp[isp][to] = s.secsp[isp][from];
  s.sectype[isp][to] = s.sectype[isp][from];
  for (int w = 0; w < 2; w++) {
    s.seec[isp][to][w] = s.seec[isp][from][w];
    s.Ew[isp][to][w] = s.Ew[isp][from][w];
    s.E0[isp][to][w] = s.E0[isp][from][w];
    s.injtype[isp][to][w] = s.injtype[isp][from][w];
    s.Tseec[isp][to][w] = s.Tseec[isp][from][w];
  }
}

// Walls that may emit: left unless it reflects, right only for wall mode 0; an enabled wall
// without any yield above 1e-5 does not emit.
void enable_walls(Sim& s, int isp) {
  int* srf = s.srf[isp].data();
  if (s.reflux == 0) {
    srf[0] = 1;
    srf[1] = s.i_t[isp] == 0;
  } else if (s.reflux == 1) {
    srf[1] = s.i_t[isp] == 0;
  }
  for (int w = 0; w < 2; w++) {
    if (!srf[w]) continue;
    bool any = false;
    for (int k = 0; k < s.Nsec[isp]; k++)
      any = any || static_cast<double>(s.seec[isp][k][w]) > 1e-5;
    if (!any) srf[w] = 0;
  }
  if (!srf[0] && !srf[1]) s.Nsec[isp] = 0;
}

void check_active_channel(Sim& s, int isp, int k) {
  for (int w = 0; w < 2; w++) {
    if (s.sectype[isp][k] == 0) {
      if (static_cast<double>(s.Escale[isp] * s.E0[isp][k][w]) < 1.0)
        throw Fatal("Too low E0 for electron-like secondaries\n", false);
    } else if (s.sectype[isp][k] == 1) {
      s.E0[isp][k][w] = s.Escale[isp] * s.E0[isp][k][w] / s.vscale;
      s.seec[isp][k][w] = static_cast<float>(static_cast<double>(s.vscale) * 1e-06 *
                                             static_cast<double>(s.seec[isp][k][w]));
    } else {
      char msg[96];
      std::snprintf(msg, sizeof msg,
                    "Code does not know this type of injection, check sectype for isp=%d\n", isp);
      throw Fatal(msg, false);  // the message ends its own line
    }
  }
}

}  // namespace

void srfpar(Sim& s, int isp) {
  s.srf[isp][0] = s.srf[isp][1] = 0;
  if (isp == 0) s.inj_max = 0;
  if (s.Nsec[isp] != 0) {
    for (int k = 0; k < s.Nsec[isp]; k++)
      for (int w = 0; w < 2; w++) {
        s.Tseec[isp][k][w] /= s.vscale;
        s.Ew[isp][k][w] /= s.Escale[isp];
        s.E0[isp][k][w] /= s.Escale[isp];
      }
    enable_walls(s, isp);
  }
  // channels that emit at no enabled wall are replaced by the last one
  int k = 0;
  while (k < s.Nsec[isp]) {
    const int* srf = s.srf[isp].data();
    bool active = (srf[0] && static_cast<double>(s.seec[isp][k][0]) >= 1e-5) ||
                  (srf[1] && static_cast<double>(s.seec[isp][k][1]) >= 1e-5);
    if (active) {
      check_active_channel(s, isp, k);
      k++;
    } else {
      move_channel(s, isp, s.Nsec[isp] - 1, k);
      s.Nsec[isp]--;
    }
  }
  // only injection type 0 exists: a negative type would index before the first table
  bool unknown = false;
  for (int c = 0; c < s.Nsec[isp]; c++)
    for (int w = 0; w < 2; w++) {
      if (s.injtype[isp][c][w] > s.inj_max) s.inj_max = s.injtype[isp][c][w];
      if (s.injtype[isp][c][w] < 0) unknown = true;
    }
  if (s.inj_max > 0 || unknown) {
    char msg[96];
    std::snprintf(msg, sizeof msg,
                  "This type of injection is not known, check injection for isp=%d\n", isp);
    throw Fatal(msg, false);  // the message ends its own line
  }
  // one set of emission-speed tables serves the whole run; the sampler fills it
  if (static_cast<int>(s.parvels.size()) != s.inj_max + 1)
    s.parvels.assign(s.inj_max + 1, fvec(NTABLE, 0.0f));
}

}  // namespace tesmo
