// Species blocks of the input deck: one block per primary species, copied into its reflected
// twin, with the thermal speeds, initial count, wall-flux scale, source shares and bins that
// need only the block itself.
#include <cmath>
#include <cstdio>
#include <string>

#include "driver/ardun.h"
#include "input/deck.h"
#include "particles/particles.h"

namespace tesmo {

namespace {

// Five numbers of a velocity distribution: a count (density, flux or share), two temperatures
// [eV] and two drifts [m/s].
struct Dist {
  float amount = 0, Tpar = 0, Tperp = 0, vpar = 0, vperp = 0;
};

float thermal(float T, float m) {
  return static_cast<float>(std::sqrt(std::fabs(T * 1.6022e-19 / m)));
}

// One line of the deck, of any length, without its line end; false at the end of the file.
bool next_line(std::FILE* f, std::string& line) {
  line.clear();
  int c;
  while ((c = std::fgetc(f)) != EOF && c != '\n') line += static_cast<char>(c);
  return c != EOF || !line.empty();
}

// The second-source line: the first line (from the rest of group 5's line on) that starts with
// five numbers sets all five; the first that starts with four keeps the first source's share.
Dist second_source_line(Sim& s, int isp, float share0) {
  std::string line;
  while (next_line(s.InputDeck, line)) {
    Dist d;
    int n = std::sscanf(line.c_str(), "%e %e %e %e %e", &d.amount, &d.Tpar, &d.Tperp, &d.vpar,
                        &d.vperp);
    if (n == 5) return d;
    n = std::sscanf(line.c_str(), "%e %e %e %e", &d.Tpar, &d.Tperp, &d.vpar, &d.vperp);
    if (n == 4) {
      d.amount = share0;
      return d;
    }
  }
  throw Fatal("START: input deck " + s.deckName + " ended while looking for the second-source "
              "line of species " + std::to_string(isp));
}

std::string group_name(int isp, int g, const char* what) {
  return "species " + std::to_string(isp) + " group " + std::to_string(g) + " (" + what + ")";
}

// One secondary channel k: groups 8k and 9k.
void read_channel(Sim& s, int isp, int k, bool first) {
  std::FILE* f = s.InputDeck;
  int n = 0;
  if (first) {
    read_group(f, s.deckName, group_name(isp, 8, "Nsec secsp sectype seec Ew").c_str(), 7,
               "%d %d %d %e %e %e %e", &n, &s.secsp[isp][k], &s.sectype[isp][k],
               &s.seec[isp][k][0], &s.seec[isp][k][1], &s.Ew[isp][k][0], &s.Ew[isp][k][1]);
    if (n > 3) throw Fatal("Too many types of secondaries (Nsec)\n");
    if (n < 0) throw Fatal("Negative number of types of secondaries (Nsec)\n");
    s.Nsec[isp] = n;
  } else {
    std::string what = "secondary channel " + std::to_string(k) + ": secsp sectype seec Ew";
    read_group(f, s.deckName, group_name(isp, 8, what.c_str()).c_str(), 6, "%d %d %e %e %e %e",
               &s.secsp[isp][k], &s.sectype[isp][k], &s.seec[isp][k][0], &s.seec[isp][k][1],
               &s.Ew[isp][k][0], &s.Ew[isp][k][1]);
  }
  std::string what = "secondary channel " + std::to_string(k) + ": E0 injtype Tseec";
  read_group(f, s.deckName, group_name(isp, 9, what.c_str()).c_str(), 6, "%e %e %d %d %e %e",
             &s.E0[isp][k][0], &s.E0[isp][k][1], &s.injtype[isp][k][0], &s.injtype[isp][k][1],
             &s.Tseec[isp][k][0], &s.Tseec[isp][k][1]);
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
void bins(Sim& s, int isp, int ebins, float Emin, float Emax, int vbins, float vxmin,
          float vxmax) {
  if (ebins < 2) ebins = 2;
  if (vbins < 2) vbins = 2;
  if (Emin >= Emax) throw Fatal("Emin >= Emax!\n");
  if (vxmin >= vxmax) throw Fatal("vxmin >= vxmax!\n");
  s.nbin[isp] = ebins;
  s.nbin_fvx[isp] = vbins;
  s.vx_min[isp] = vxmin;
  s.emin[isp] = Emin;
  s.de[isp] = (Emax - Emin) / (ebins - 1);
  s.dtheta[isp] = static_cast<float>(1.5707963267948966 / (ebins - 1));
  s.de_fvx[isp] = (vxmax - vxmin) / vbins;
}

template <class T>
void copy_to(std::vector<T>& v, int from, int to) {
  if (!v.empty()) v[to] = v[from];
}

// Everything the block set for isp, copied into the twin vsp.
void copy_block(Sim& s, int isp, int vsp, std::vector<float> fj0[2]) {
  for (fvec* v : {&s.q, &s.m, &s.gridref_l0, &s.gridref_lsramp, &s.gridref_r0,
                  &s.gridref_rsramp, &s.vpart, &s.vperpt, &s.vpar0, &s.vperp0, &s.Fscale,
                  &s.Src_con, &s.vspart, &s.vsperpt, &s.vspar0, &s.vsperp0, &s.Src_con1,
                  &s.vspart1, &s.vsperpt1, &s.vspar01, &s.vsperp01, &s.emin, &s.de, &s.dtheta,
                  &s.vx_min, &s.de_fvx, &fj0[0], &fj0[1]})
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

  read_group(f, d, group_name(isp, 1, "q m nstep wt ht_sp").c_str(), 5, "%e %e %d %d %d",
             &s.q[isp], &s.m[isp], &s.nstep[isp], &s.wt[isp], &s.ht_sp[isp]);
  if (s.nstep[isp] < 1)
    throw Fatal("START: nstep of species " + std::to_string(isp) + " must be at least 1");
  if (s.wt[isp] < 1)
    throw Fatal("START: wt of species " + std::to_string(isp) + " must be at least 1");
  Dist load, left, right, src0;
  const char* dist5 = "%e %e %e %e %e";
  read_group(f, d, group_name(isp, 2, "initial load").c_str(), 5, dist5, &load.amount,
             &load.Tpar, &load.Tperp, &load.vpar, &load.vperp);
  read_group(f, d, group_name(isp, 3, "left-wall injection").c_str(), 5, dist5, &left.amount,
             &left.Tpar, &left.Tperp, &left.vpar, &left.vperp);
  read_group(f, d, group_name(isp, 4, "right-wall injection and wall mode").c_str(), 6,
             "%e %e %e %e %e %d", &right.amount, &right.Tpar, &right.Tperp, &right.vpar,
             &right.vperp, &s.i_t[isp]);
  read_group(f, d, group_name(isp, 5, "first source").c_str(), 5, dist5, &src0.amount,
             &src0.Tpar, &src0.Tperp, &src0.vpar, &src0.vperp);
  Dist src1 = second_source_line(s, isp, src0.amount);
  int ebins = 0, vbins = 0;
  float Emin = 0, Emax = 0, vxmin = 0, vxmax = 0;
  read_group(f, d, group_name(isp, 7, "bins and reflection").c_str(), 10,
             "%d %e %e %d %e %e %e %e %e %e", &ebins, &Emin, &Emax, &vbins, &vxmin, &vxmax,
             &s.gridref_l0[isp], &s.gridref_lsramp[isp], &s.gridref_r0[isp],
             &s.gridref_rsramp[isp]);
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
  s.vnpar0[isp][1] = -right.vpar;  // counted away from the right wall
  s.vnperp0[isp][1] = right.vperp;

  // the twin is loaded with the same count: the deck density once in each
  float product = s.wt[isp] * s.area * s.length * load.amount / s.nc2p;
  initnp[isp] = initnp[vsp] = static_cast<int>(product + 0.5);
  s.Fscale[isp] = s.nc2p / (s.wt[isp] * s.dt * (s.nfft1 * s.nstep[isp]) * s.area);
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
