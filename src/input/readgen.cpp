// The general part of the input deck: system, circuit, diagnostics, the two volume sources,
// Coulomb collisions and the description of up to three neutral gases.
#include <cstdio>
#include <string>

#include "driver/ardun.h"
#include "input/deck.h"
#include "input/input.h"

namespace tesmo {

namespace {

// One gas line and its three electron-process lines, as read (three gases always stand in
// the deck, whatever Nnum says).
struct GasLines {
  float Nneut0, mn, Tneut0, dlabda;
  int n_neut_L;
  int Hyd, Hydex, Hydion;
  float els[4], ext[4], ion[4];
};

struct PairLine {
  int HH;
  float achrgx, bchrgx, ascat, bscat;
};

void store_neutrals(Sim& s, const GasLines* gas, const PairLine pair[3][3]) {
  const int n = s.Nnum < 3 ? s.Nnum : 3;  // a larger count is refused by the checks
  s.icolsp.resize(n);
  s.n_neut_L.resize(n);
  s.Hyd.resize(n);
  s.Hydex.resize(n);
  s.Hydion.resize(n);
  for (fvec* v : {&s.Nneut0, &s.Tneut0, &s.dlabda, &s.mn, &s.selsmax, &s.elsengy0, &s.elsengy1,
                  &s.elsengy2, &s.sextmax, &s.ext0, &s.extengy1, &s.extengy2, &s.sionmax,
                  &s.ionengy0, &s.ionengy1, &s.ionengy2})
    v->assign(n, 0.0f);
  s.HH.assign(n, ivec(n, 0));
  s.icollisional.assign(n, ivec(n, 0));
  for (fmat* v : {&s.achrgx, &s.bchrgx, &s.ascat, &s.bscat}) v->assign(n, fvec(n, 0.0f));
  for (int k = 0; k < n; k++) {
    const GasLines& g = gas[k];
    s.Nneut0[k] = g.Nneut0;
    s.mn[k] = g.mn;
    s.Tneut0[k] = g.Tneut0;
    s.n_neut_L[k] = g.n_neut_L;
    s.dlabda[k] = g.dlabda;
    s.Hyd[k] = g.Hyd;
    s.selsmax[k] = g.els[0];
    s.elsengy0[k] = g.els[1];
    s.elsengy1[k] = g.els[2];
    s.elsengy2[k] = g.els[3];
    s.Hydex[k] = g.Hydex;
    s.sextmax[k] = g.ext[0];
    s.ext0[k] = g.ext[1];
    s.extengy1[k] = g.ext[2];
    s.extengy2[k] = g.ext[3];
    s.Hydion[k] = g.Hydion;
    s.sionmax[k] = g.ion[0];
    s.ionengy0[k] = g.ion[1];
    s.ionengy1[k] = g.ion[2];
    s.ionengy2[k] = g.ion[3];
    for (int i = 0; i < n; i++) {
      const PairLine& p = pair[i][k];
      s.HH[i][k] = p.HH;
      s.achrgx[i][k] = p.achrgx;
      s.bchrgx[i][k] = p.bchrgx;
      s.ascat[i][k] = p.ascat;
      s.bscat[i][k] = p.bscat;
    }
  }
}

}  // namespace

void rgen(Sim& s, const std::string& deckName) {
  s.deckName = deckName;
  std::FILE* f = std::fopen(deckName.c_str(), "r");
  if (!f) throw Fatal("\nCan't find input file \n" + deckName);
  s.InputDeck = f;
  const std::string& d = s.deckName;

  read_group(f, d, "group 1 (nsp nc nc2p dt length area epsilon bmag psi)", 9,
             "%d %d %e %e %e %e %e %e %e", &s.nsp, &s.nc, &s.nc2p, &s.dt, &s.length, &s.area,
             &s.epsilon, &s.bmag, &s.psi);
  int reflux = 0;
  read_group(f, d, "group 2 (rhoback backj nfft nsmoothing MAXLEN dshort reflux)", 7,
             "%e %e %d %d %d %e %d", &s.rhoback, &s.backj, &s.nfft, &s.nsmoothing, &s.MAXLEN,
             &s.dshort, &reflux);
  s.reflux = reflux;
  read_group(f, d, "group 3 (nfft1 HISTMAX)", 2, "%d %d", &s.nfft1, &s.HISTMAX);
  read_group(f, d, "group 4 (dde extr extl extc extq dcramped src)", 7,
             "%e %e %e %e %e %d %c", &s.dde, &s.extr, &s.extl, &s.extc, &s.extq, &s.dcramped,
             &s.src);
  read_group(f, d, "group 5 (dcbias ramp acbias w0 theta0)", 5, "%e %e %e %e %e", &s.dcbias,
             &s.ramp, &s.acbias, &s.w0, &s.theta0);
  read_group(f, d, "group 6 (field E_y x_E)", 3, "%d %e %e", &s.field, &s.E_y, &s.x_E);
  read_group(f, d, "group 7 (slow dwindow datstep dmpstep last_step origdmp origres)", 7,
             "%d %d %d %d %d %d %d", &s.slow, &s.dwindow, &s.datstep, &s.dmpstep, &s.last_step,
             &s.origdmp, &s.origres);
  read_group(f, d, "group 8 (mflag mvstep Ef_flag T_diag poth poth)", 6,
             "%d %d %d %d %e %e", &s.mflag, &s.mvstep, &s.Ef_flag, &s.T_diag, &s.poth[0],
             &s.poth[1]);
  read_group(f, d, "group 9 (stopfl dn NDP)", 3, "%d %e %d", &s.stopfl, &s.dn, &s.NDP);
  if (s.NDP < 0) throw Fatal("START: NDP can not be negative!");
  if (s.NDP != 0) {
    s.xs_mid.assign(s.NDP, 0.0f);
    s.xf_mid.assign(s.NDP, 0.0f);
    for (int w = 0; w < s.NDP; w++) {
      std::string what = "window " + std::to_string(w + 1) + " of group 9a (xs_mid xf_mid)";
      read_group(f, d, what.c_str(), 2, "%e %e", &s.xs_mid[w], &s.xf_mid[w]);
    }
  }
  read_group(f, d, "group 10 (sourcD Src L_s nc05 ht tas tasr alpha_Six)", 8,
             "%d %e %e %e %e %d %e %e", &s.sourcD, &s.Src, &s.L_s, &s.nc05, &s.ht, &s.tas,
             &s.tasr, &s.alpha_Six);
  // The ninth field of the second source has no effect and may be left out.
  read_group(f, d, "group 11 (sourcD1 timed Src1 L_s1 nc051 ht1 tas1 tasr1 alpha1_Six)", 8,
             "%d %d %e %e %e %e %d %e %e", &s.sourcD1, &s.timed, &s.Src1, &s.L_s1, &s.nc051,
             &s.ht1, &s.tas1, &s.tasr1, &s.alpha1_Six);
  read_group(f, d, "group 12 (ccc n_av cc_coef cc_step)", 4, "%d %e %e %d", &s.ccc, &s.n_av,
             &s.cc_coef, &s.cc_step);
  int icol[3] = {0, 0, 0};
  read_group(f, d, "group 13 (Nnum ecollisional icolsp icolsp icolsp dshort1)", 6,
             "%d %d %d %d %d %d", &s.Nnum, &s.ecollisional, &icol[0], &icol[1], &icol[2],
             &s.dshort1);
  if (s.Nnum < 0) throw Fatal("START: Nnum can not be negative!");

  GasLines gas[3] = {};
  for (int k = 0; k < 3; k++) {
    std::string what = "group " + std::to_string(14 + k) + " (gas " + std::to_string(k + 1) +
                       ": Nneut0 mn Tneut0 n_neut_L dlabda)";
    read_group(f, d, what.c_str(), 5, "%e %e %e %d %e", &gas[k].Nneut0, &gas[k].mn,
               &gas[k].Tneut0, &gas[k].n_neut_L, &gas[k].dlabda);
  }
  for (int k = 0; k < 3; k++) {
    GasLines& g = gas[k];
    const int first = 17 + 3 * k;
    std::string gname = " (gas " + std::to_string(k + 1);
    std::string w1 = "group " + std::to_string(first) + gname + " elastic)";
    read_group(f, d, w1.c_str(), 5, "%d %e %e %e %e", &g.Hyd, &g.els[0], &g.els[1], &g.els[2],
               &g.els[3]);
    std::string w2 = "group " + std::to_string(first + 1) + gname + " excitation)";
    read_group(f, d, w2.c_str(), 5, "%d %e %e %e %e", &g.Hydex, &g.ext[0], &g.ext[1],
               &g.ext[2], &g.ext[3]);
    std::string w3 = "group " + std::to_string(first + 2) + gname + " ionization)";
    if (k == 0)
      read_group(f, d, w3.c_str(), 6, "%d %d %e %e %e %e", &g.Hydion, &s.efi, &g.ion[0],
                 &g.ion[1], &g.ion[2], &g.ion[3]);
    else
      read_group(f, d, w3.c_str(), 5, "%d %e %e %e %e", &g.Hydion, &g.ion[0], &g.ion[1],
                 &g.ion[2], &g.ion[3]);
  }
  // Nine ion-neutral lines: target gas k outer, ion i inner.
  PairLine pair[3][3] = {};
  for (int k = 0; k < 3; k++)
    for (int i = 0; i < 3; i++) {
      PairLine& p = pair[i][k];
      std::string what = "group " + std::to_string(26 + 3 * k + i) + " (ion " +
                         std::to_string(i + 1) + " on gas " + std::to_string(k + 1) + ")";
      read_group(f, d, what.c_str(), 5, "%d %e %e %e %e", &p.HH, &p.achrgx, &p.bchrgx,
                 &p.ascat, &p.bscat);
    }

  // A second source alone switches the first on with zero strength.
  if (s.sourcD1 != 0 && s.sourcD == 0) {
    s.sourcD = 1;
    s.Src = 0;
  }
  if (s.Nnum != 0) {
    store_neutrals(s, gas, pair);
    for (int k = 0; k < static_cast<int>(s.icolsp.size()); k++) s.icolsp[k] = icol[k];
  }
}

}  // namespace tesmo
