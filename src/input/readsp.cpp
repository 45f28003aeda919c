// Species blocks of the input deck: one block per primary species, copied into its reflected
// twin, with the thermal speeds, initial count, wall-flux scale, source shares and bins that
// need only the block itself.
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "base/check.h"
#include "base/constants.h"
#include "driver/ardun.h"
#include "input/deck.h"
#include "input/input.h"

namespace tesmo {

namespace {

// Five numbers of a velocity distribution: a count (density, flux or share), two temperatures
// [eV] and two drifts [m/s].
struct Dist {
  float amount = 0, Tpar = 0, Tperp = 0, vpar = 0, vperp = 0;
};

float thermal(float T, float m) {
  return static_cast<float>(
      std::sqrt(std::fabs(static_cast<double>(T) * elementary_charge / static_cast<double>(m))));
}

// One line of the deck, of any length, without its line end; false at the end of the file.
bool next_line(std::FILE* f, std::string& line) {
  line.clear();
  int c;
  while ((c = std::fgetc(f)) != EOF && c != '\n') line += static_cast<char>(c);
  return c != EOF || !line.empty();
}

std::string group_name(int isp, int g) {
  return "species " + std::to_string(isp) + " group " + std::to_string(g);
}

// A group of five: amount, two temperatures [eV], two drifts [m/s].
void read_dist(Sim& s, const std::string& what, const char* amount, Dist& g) {
  read_group(s.InputDeck, s.deckName, what, 5,
             {{amount, g.amount},
              {"Tpar", g.Tpar},
              {"Tperp", g.Tperp},
              {"vpar", g.vpar},
              {"vperp", g.vperp}},
             &s.deckPrint);
}

// The second-source line: the first line (from the rest of group 5's line on) that starts with
// five numbers sets all five; the first that starts with four keeps the first source's share.
Dist second_source_line(Sim& s, int isp, float share0) {
  std::string line;
  while (next_line(s.InputDeck, line)) {
    Dist d;
    int n = std::sscanf(line.c_str(), "%e %e %e %e %e", &d.amount, &d.Tpar, &d.Tperp, &d.vpar,
                        &d.vperp);
    if (n != 5) {
      n = std::sscanf(line.c_str(), "%e %e %e %e", &d.Tpar, &d.Tperp, &d.vpar, &d.vperp);
      d.amount = share0;
    }
    if (n == 4 || n == 5) {
      const std::string where = "START: input deck " + s.deckName + ", " + group_name(isp, 6);
      for (auto [v, name] : {std::pair{d.amount, "share"},
                             {d.Tpar, "Tpar"},
                             {d.Tperp, "Tperp"},
                             {d.vpar, "vpar"},
                             {d.vperp, "vperp"}})
        finite(v, where, name);
      // the line is read apart from the groups: its values go into the deck's print here
      for (const float v : {d.amount, d.Tpar, d.Tperp, d.vpar, d.vperp})
        s.deckPrint.update(&v, sizeof v);
      return d;
    }
  }
  throw Fatal("START: input deck " + s.deckName + " ended while reading " + group_name(isp, 6) +
              " (share Tpar Tperp vpar vperp)");
}

// One secondary channel k: groups 8k and 9k.
void read_channel(Sim& s, int isp, int k, bool first) {
  std::FILE* f = s.InputDeck;
  const std::string ch = " (channel " + std::to_string(k) + ")";
  int* secsp = &s.secsp[isp][k];
  int* sectype = &s.sectype[isp][k];
  float* seec = s.seec[isp][k].data();
  float* Ew = s.Ew[isp][k].data();
  if (first) {
    int n = 0;
    read_group(f, s.deckName, group_name(isp, 8) + ch, 7,
               {{"Nsec", n},
                {"secsp", *secsp},
                {"sectype", *sectype},
                {"seec", seec[0]},
                {"seec", seec[1]},
                {"Ew", Ew[0]},
                {"Ew", Ew[1]}},
               &s.deckPrint);
    if (n > 3) throw Fatal("Too many types of secondaries (Nsec)\n");
    if (n < 0) throw Fatal("Negative number of types of secondaries (Nsec)\n");
    s.Nsec[isp] = n;
  } else {
    read_group(f, s.deckName, group_name(isp, 8) + ch, 6,
               {{"secsp", *secsp},
                {"sectype", *sectype},
                {"seec", seec[0]},
                {"seec", seec[1]},
                {"Ew", Ew[0]},
                {"Ew", Ew[1]}},
               &s.deckPrint);
  }
  float* E0 = s.E0[isp][k].data();
  float* Tseec = s.Tseec[isp][k].data();
  int* injtype = s.injtype[isp][k].data();
  read_group(f, s.deckName, group_name(isp, 9) + ch, 6,
             {{"E0", E0[0]},
              {"E0", E0[1]},
              {"injtype", injtype[0]},
              {"injtype", injtype[1]},
              {"Tseec", Tseec[0]},
              {"Tseec", Tseec[1]}},
             &s.deckPrint);
}

// Channel checks, 0-based species numbers and emission speeds [m/s] of species isp.
void convert_channels(Sim& s, int isp) {
  for (int k = 0; k < s.Nsec[isp]; k++) {
    if (s.Nsec[isp] > s.nsp) throw Fatal("Number of secondaries exceeds number of species!\n");
    if (s.secsp[isp][k] == 0) throw Fatal("SecSp = 0 !\n");
    if (s.secsp[isp][k] > s.nsp) throw Fatal("SecSp exceeds number of species!\n");
    if (s.secsp[isp][k] < 0) throw Fatal("SecSp can not be negative!\n");
    s.secsp[isp][k] -= 1;
    for (int w = 0; w < 2; w++) s.Tseec[isp][k][w] = thermal(s.Tseec[isp][k][w], s.m[isp]);
  }
}

// Energy and velocity bins of the distribution functions, full-diagnostics runs only.
void bins(Sim& s, int isp, int ebins, float Emin, float Emax, int vbins, float vxmin, float vxmax) {
  if (ebins < 2) ebins = 2;
  if (vbins < 2) vbins = 2;
  if (Emin >= Emax) throw Fatal("Emin >= Emax!\n");
  if (vxmin >= vxmax) throw Fatal("vxmin >= vxmax!\n");
  s.nbin[isp] = ebins;
  s.nbin_fvx[isp] = vbins;
  s.vx_min[isp] = vxmin;
  s.emin[isp] = Emin;
  s.de[isp] = (Emax - Emin) / (ebins - 1);
  s.dtheta[isp] = static_cast<float>(half_pi / (ebins - 1));
  s.de_fvx[isp] = (vxmax - vxmin) / vbins;
}

template <class T>
void copy_to(std::vector<T>& v, int from, int to) {
  if (!v.empty()) v[to] = v[from];
}

// Everything the block set for isp, copied into the twin vsp.
void copy_block(Sim& s, int isp, int vsp, std::vector<float> fj0[2]) {
  for (fvec* v : {&s.q,          &s.m,
                  &s.gridref_l0, &s.gridref_lsramp,
                  &s.gridref_r0, &s.gridref_rsramp,
                  &s.vpart,      &s.vperpt,
                  &s.vpar0,      &s.vperp0,
                  &s.Fscale,     &s.Src_con,
                  &s.vspart,     &s.vsperpt,
                  &s.vspar0,     &s.vsperp0,
                  &s.Src_con1,   &s.vspart1,
                  &s.vsperpt1,   &s.vspar01,
                  &s.vsperp01,   &s.emin,
                  &s.de,         &s.dtheta,
                  &s.vx_min,     &s.de_fvx,
                  &fj0[0],       &fj0[1]})
    copy_to(*v, isp, vsp);
  for (ivec* v : {&s.nstep, &s.wt, &s.ht_sp, &s.i_t, &s.Nsec, &s.nbin, &s.nbin_fvx})
    copy_to(*v, isp, vsp);
  for (fmat* v : {&s.vnpart, &s.vnperpt, &s.vnpar0, &s.vnperp0}) copy_to(*v, isp, vsp);
  for (imat* v : {&s.secsp, &s.sectype}) copy_to(*v, isp, vsp);
  for (fcube* v : {&s.seec, &s.Ew, &s.E0, &s.Tseec}) copy_to(*v, isp, vsp);
  copy_to(s.injtype, isp, vsp);
}

}  // namespace

void species(Sim& s, std::vector<int>& initnp, std::vector<float> fj0[2], int isp) {
  const int vsp = isp + s.nsp / 2;
  if (vsp > s.nsp - 1) return;  // a twin: filled when its primary was read
  std::FILE* f = s.InputDeck;
  const std::string& d = s.deckName;

  read_group(f, d, group_name(isp, 1), 5,
             {{"q", s.q[isp]},
              {"m", s.m[isp]},
              {"nstep", s.nstep[isp]},
              {"wt", s.wt[isp]},
              {"ht_sp", s.ht_sp[isp]}},
             &s.deckPrint);
  if (s.nstep[isp] < 1)
    throw Fatal("START: nstep of species " + std::to_string(isp) + " must be at least 1");
  if (s.wt[isp] < 1)
    throw Fatal("START: wt of species " + std::to_string(isp) + " must be at least 1");
  positive(s.m[isp], "START: input deck " + d + ", " + group_name(isp, 1), "m");
  Dist load, left, right, src0;
  read_dist(s, group_name(isp, 2), "density", load);
  read_dist(s, group_name(isp, 3), "flux", left);
  read_group(f, d, group_name(isp, 4), 6,
             {{"flux", right.amount},
              {"Tpar", right.Tpar},
              {"Tperp", right.Tperp},
              {"vpar", right.vpar},
              {"vperp", right.vperp},
              {"i_t", s.i_t[isp]}},
             &s.deckPrint);
  read_dist(s, group_name(isp, 5), "share", src0);
  Dist src1 = second_source_line(s, isp, src0.amount);
  int ebins = 0, vbins = 0;
  float Emin = 0, Emax = 0, vxmin = 0, vxmax = 0;
  read_group(f, d, group_name(isp, 7), 10,
             {{"ebins", ebins},
              {"Emin", Emin},
              {"Emax", Emax},
              {"vbins", vbins},
              {"vxmin", vxmin},
              {"vxmax", vxmax},
              {"gridref_l0", s.gridref_l0[isp]},
              {"gridref_lsramp", s.gridref_lsramp[isp]},
              {"gridref_r0", s.gridref_r0[isp]},
              {"gridref_rsramp", s.gridref_rsramp[isp]}},
             &s.deckPrint);
  read_channel(s, isp, 0, true);
  for (int k = 1; k < s.Nsec[isp]; k++) read_channel(s, isp, k, false);

  const float m = s.m[isp];
  fj0[0][isp] = std::fabs(left.amount);
  fj0[1][isp] = std::fabs(right.amount);
  s.vpart[isp] = thermal(load.Tpar, m);
  s.vperpt[isp] = thermal(load.Tperp, m);
  s.vnpart[isp][0] = thermal(left.Tpar, m);
  s.vnperpt[isp][0] = thermal(left.Tperp, m);
  s.vnpart[isp][1] = thermal(right.Tpar, m);
  s.vnperpt[isp][1] = thermal(right.Tperp, m);
  s.vpar0[isp] = load.vpar;
  s.vperp0[isp] = load.vperp;
  s.vnpar0[isp][0] = left.vpar;
  s.vnperp0[isp][0] = left.vperp;
  // counted away from the right wall, as the deck gives it: the right-wall sampler turns the
  // flux (and a cold beam) towards -x itself
  s.vnpar0[isp][1] = right.vpar;
  s.vnperp0[isp][1] = right.vperp;

  // the twin is loaded with the same count: the deck density once in each
  float product = s.wt[isp] * s.area * s.length * load.amount / s.nc2p;
  initnp[isp] = initnp[vsp] = to_int(static_cast<double>(product) + 0.5, 0, INT_MAX,
                                     "START: input deck " + d + ", " + group_name(isp, 2),
                                     "initial particle count wt*area*length*density/nc2p");
  // The window is nfft1 steps long, whatever the sub-cycling: a species pushed every nstep
  // steps makes nstep steps' worth of hits at each push, so the count over the window is the
  // physical one and the scale holds no factor nstep.
  const float window = static_cast<float>(s.nfft1);
  s.Fscale[isp] = s.nc2p / (s.wt[isp] * s.dt * window * s.area);
  convert_channels(s, isp);

  if (s.sourcD == 0 && s.ccc != 0) {
    s.vspart[isp] = thermal(src0.Tpar, m);  // reference speed of the Coulomb logarithm
  } else if (s.sourcD != 0) {
    s.Src_con[isp] = s.wt[isp] * src0.amount * s.Src;
    s.vspart[isp] = thermal(src0.Tpar, m);
    s.vsperpt[isp] = thermal(src0.Tperp, m);
    s.vspar0[isp] = src0.vpar;
    s.vsperp0[isp] = src0.vperp;
  }
  if (s.sourcD1 != 0) {
    s.Src_con1[isp] = s.wt[isp] * src1.amount * s.Src1;
    s.vspart1[isp] = thermal(src1.Tpar, m);
    s.vsperpt1[isp] = thermal(src1.Tperp, m);
    s.vspar01[isp] = src1.vpar;
    s.vsperp01[isp] = src1.vperp;
  }
  if (s.slow || s.stopfl) bins(s, isp, ebins, Emin, Emax, vbins, vxmin, vxmax);
  copy_block(s, isp, vsp, fj0);
}

}  // namespace tesmo
