// Cross sections of the five collision processes with the neutral gases: the analytic
// three-segment law, the hydrogen ionization fit, the data files of the atomic-data directory,
// the table sets of B.gas, and the tables on fixed energy grids that every look-up reads directly.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "base/check.h"
#include "base/infile.h"
#include "collisions/collisions.h"
#include "driver/ardun.h"

namespace tesmo {

namespace {

// Zero below the threshold E0, a linear rise to the plateau sm from E1 to E2, then a fall as
// ln(E)/E joined continuously at E2. A process without a plateau (sm = 0, an unused line)
// has no cross section at all, also when its E2 is 1 eV and ln E2 is 0.
float three_segment(float en, float E0, float E1, float E2, float sm) {
  if (en <= E0 || sm == 0) return 0.0f;
  if (en <= E1) return sm * (en - E0) / (E1 - E0);
  if (en <= E2) return sm;
  const float smE2 = sm * E2;
  return static_cast<float>(static_cast<double>(smE2) / std::log(static_cast<double>(E2)) *
                            std::log(static_cast<double>(en)) / static_cast<double>(en));
}

// Index of a coarse 1 eV electron table: rounded to the nearest grid energy, at most 3999.
inline int coarse_index(float E) {
  const double v = static_cast<double>(E) + 0.5;
  return v < 3999.0 ? static_cast<int>(v) : 3999;
}

void scale(fvec& t, float f) {
  for (float& v : t) v *= f;
}

// tarr[n] = the file's cross section at the energy n*de: constant continuation below the first
// and above the last energy of the file, linear interpolation in between.
void resample(float* tarr, const CrossData& d, int imax, float de) {
  const std::vector<float>& Em = d.E;
  const std::vector<float>& Sm = d.S;
  const size_t J = Em.size() - 1;
  size_t m = 0;  // first row with Em >= E; the grid energies increase, so it never moves back
  for (int n = 0; n < imax; n++) {
    const float E = static_cast<float>(n) * de;
    if (E <= Em[0]) {
      tarr[n] = Sm[0];
    } else if (E > Em[J]) {
      tarr[n] = Sm[J];
    } else {
      while (Em[m] < E) m++;
      tarr[n] = (Sm[m - 1] * (Em[m] - E) + Sm[m] * (E - Em[m - 1])) / (Em[m] - Em[m - 1]);
    }
  }
}

// Fills a fine table whose grid energy is (float)(n*step), the product in double precision,
// and the 1 eV coarse table, from one of the three-segment laws or from the hook.
template <class F>
void fill_formula(fvec& fine, double step, fvec& coarse, F f) {
  for (size_t n = 0; n < fine.size(); n++) fine[n] = f(static_cast<float>(n * step));
  for (size_t n = 0; n < coarse.size(); n++) coarse[n] = f(static_cast<float>(n));
}

// Fine and coarse table of one electron process from the data set of a non-zero selector:
// the file or the hook that dec1 names.
void fill_data_set(Sim& s, fvec& fine, double step, fvec& coarse, int code, int ctp, int extp) {
  std::string tchr;
  int dattp = 0;
  dec1(s, tchr, dattp, 0, code, ctp, extp);
  if (dattp == 1) {
    fill_formula(fine, step, coarse, s.fcrs);
    return;
  }
  const CrossData d = read_crossec(s.dargv3 + tchr);  // read once for both grids
  resample(fine.data(), d, static_cast<int>(fine.size()), static_cast<float>(step));
  resample(coarse.data(), d, static_cast<int>(coarse.size()), 1.0f);
}

// Fine and coarse table of one process from a table of the gas's set, read at start-up.
void fill_table(fvec& fine, double step, fvec& coarse, const CrossData& d) {
  resample(fine.data(), d, static_cast<int>(fine.size()), static_cast<float>(step));
  resample(coarse.data(), d, static_cast<int>(coarse.size()), 1.0f);
}

// The three-segment law when the selector is 0, the gas's table set when it is 5, else the
// selector's data set.
template <class F>
void fill_electron(Sim& s, fvec& fine, double step, fvec& coarse, int code, int ctp, F formula,
                   const CrossData* set) {
  if (code == 0)
    fill_formula(fine, step, coarse, formula);
  else if (code == 5)
    fill_table(fine, step, coarse, *set);
  else
    fill_data_set(s, fine, step, coarse, code, ctp, 0);
}

using Law = float (*)(const Sim&, float, int);

// Tables of a one-channel electron process for every gas: the law of selector 0, the table
// `table` of the gas's set, or the selector's data set, on the fine grid (n entries of `step`
// eV) and the 1 eV grid.
void build_process(Sim& s, fmat& fine, int n, double step, fmat& coarse, const ivec& code, int ctp,
                   Law law, CrossData TableSet::*table) {
  fine.assign(s.Nnum, fvec(n, 0.0f));
  coarse.assign(s.Nnum, fvec(4000, 0.0f));
  for (int j = 0; j < s.Nnum; j++) {
    const CrossData* set = code[j] == 5 ? &(s.tables[j].*table) : nullptr;
    fill_electron(
        s, fine[j], step, coarse[j], code[j], ctp, [&s, j, law](float E) { return law(s, E, j); },
        set);
    if (s.dshort > 0) {
      scale(fine[j], s.dshort);
      scale(coarse[j], s.dshort);
    }
  }
}

// Slots of a gas with several excitation channels, chosen so that the walk in the collision
// code takes channel c with probability sigma_c/sigma_total: slot 0 holds the total, slot 1
// holds sigma_0 - total (at most 0) and slot c >= 2 holds sigma_(c-1).
// The walk starts from r in (-total*del, 0], what the excitation test left of its random
// number. Subtracting slot 1 gives r + (total - sigma_0)*del, at most 0 exactly when the
// uniform r + total*del lies within sigma_0*del: channel 0. Otherwise the remainder is
// uniform on (0, (total - sigma_0)*del], and each further slot c takes channel c-1 when the
// remainder falls within sigma_(c-1)*del; the last channel takes what is left.
void channel_slots(fmat& slots, const fmat& ch) {
  const size_t n = slots[0].size();
  for (size_t i = 0; i < n; i++) {
    float total = 0.0f;
    for (const fvec& c : ch) total += c[i];
    slots[0][i] = total;
    slots[1][i] = ch[0][i] - total;
  }
  for (size_t c = 2; c < ch.size(); c++) slots[c] = ch[c - 1];
}

void build_sigma2(Sim& s) {
  Sim::CrossSections& c = s.crs;
  c.sext.assign(s.Nnum, fmat(s.Nex + 1, fvec(1000, 0.0f)));
  c.sext1.assign(s.Nnum, fmat(s.Nex + 1, fvec(4000, 0.0f)));
  for (int j = 0; j < s.Nnum; j++) {
    fmat& fine = c.sext[j];
    fmat& coarse = c.sext1[j];
    const int nch = s.Nexel[j];
    if (s.Hydex[j] == 0) {
      fill_formula(fine[0], 0.02, coarse[0], [&s, j](float E) { return forig_ex(s, E, j); });
    } else if (s.Hydex[j] == 5) {
      const std::vector<CrossData>& set = s.tables[j].excitation;
      if (nch == 0) {
        fill_table(fine[0], 0.02, coarse[0], set[0]);
      } else {
        fmat chf(nch + 1, fvec(1000)), chc(nch + 1, fvec(4000));
        for (int ch = 0; ch <= nch; ch++) fill_table(chf[ch], 0.02, chc[ch], set[ch]);
        channel_slots(fine, chf);
        channel_slots(coarse, chc);
      }
    } else if (nch == 0) {
      fill_data_set(s, fine[0], 0.02, coarse[0], s.Hydex[j], 1, 0);
    } else {
      // the channel files as read, then the total and the walk slots from them
      fmat chf(nch + 1, fvec(1000)), chc(nch + 1, fvec(4000));
      for (int ch = 0; ch <= nch; ch++) fill_data_set(s, chf[ch], 0.02, chc[ch], s.Hydex[j], 1, ch);
      channel_slots(fine, chf);
      channel_slots(coarse, chc);
    }
    if (s.dshort > 0)
      for (int ch = 0; ch <= nch; ch++) {
        scale(fine[ch], s.dshort);
        scale(coarse[ch], s.dshort);
      }
  }
}

// The fine (0.0001 eV), middle (0.1 eV) and coarse (1 eV) tables of every ion pair, from the
// elastic (ctp 0) or charge-exchange files; fitted pairs have their coefficients scaled.
void build_ion(Sim& s, int ctp, bool& any, std::vector<fmat>& t1, std::vector<fmat>& t2,
               std::vector<fmat>& t3, fmat& a, fmat& b) {
  any = false;
  for (int i = 0; i < s.Nnum; i++)
    for (int k = 0; k < s.Nnum; k++) any = any || s.HH[i][k] != 0;
  if (any) {
    t1.assign(s.Nnum, fmat(s.Nnum, fvec(1000, 0.0f)));
    t2.assign(s.Nnum, fmat(s.Nnum, fvec(200, 0.0f)));
    t3.assign(s.Nnum, fmat(s.Nnum, fvec(4000, 0.0f)));
  }
  for (int i = 0; i < s.Nnum; i++)
    for (int k = 0; k < s.Nnum; k++) {
      if (s.HH[i][k] == 0) {
        if (s.dshort > 0) {
          a[i][k] *= s.dshort;
          b[i][k] *= s.dshort;
        }
        continue;
      }
      CrossData d;
      if (s.HH[i][k] == 8) {  // the set of gas k = i, its energies centre-of-mass ones by now
        d = ctp == 0 ? s.tables[k].ionElastic : s.tables[k].ionBackscatter;
        if (d.E.empty()) continue;  // a set without this process: no cross section
      } else {
        std::string tchr;
        int dattp = 0;
        dec1(s, tchr, dattp, 1, s.HH[i][k], ctp, 0);
        d = read_crossec(s.dargv3 + tchr);  // read once for the three grids
      }
      resample(t1[i][k].data(), d, 1000, 0.0001f);
      resample(t2[i][k].data(), d, 200, 0.1f);
      resample(t3[i][k].data(), d, 4000, 1.0f);
      if (s.dshort > 0) {
        scale(t1[i][k], s.dshort);
        scale(t2[i][k], s.dshort);
        scale(t3[i][k], s.dshort);
      }
    }
}

// A fitted pair a + b/sqrt(E), or the pair's tables: fine below 0.1 eV, middle below 20 eV,
// coarse (truncated) below 4000 eV, and nothing above.
inline float ion_lookup(const fvec& t1, const fvec& t2, const fvec& t3, float E) {
  if (static_cast<double>(E) < 0.1) return t1[static_cast<int>(E * 10000)];
  if (E < 20) return t2[static_cast<int>(E * 10)];
  if (E < 4000) return t3[static_cast<int>(E)];
  return 0.0f;
}

inline float ion_fit(float a, float b, float E) {
  return static_cast<float>(static_cast<double>(a) +
                            static_cast<double>(b) / (std::sqrt(static_cast<double>(E)) + 1e-30));
}

const char* const O2_CHANNELS[11] = {
    "eO2_v1_PIC.txt",     "eO2_dis_PD_PIC.txt", "eO2_v2_PIC.txt",      "eO2_dis_PP_PIC.txt",
    "eO2_dis_DD_PIC.txt", "eO2_csigm_PIC.txt",  "eO2_sing_PIC.txt",    "eO2_dis_3p3P_PIC.txt",
    "eO2_bsigm_PIC.txt",  "eO2_rot_PIC.txt",    "eO2_dis_3p5P_PIC.txt"};

// Elastic and charge-exchange files of the ion selectors 1 to 7.
const char* const ION_FILES[7][2] = {{"HHel.txt", "HHcx.txt"},         {"DDel.txt", "DDcx.txt"},
                                     {"TTel.txt", "TTcx.txt"},         {"HDel.txt", "HDcx.txt"},
                                     {"HTel.txt", "HTcx.txt"},         {"DTel.txt", "DTcx.txt"},
                                     {"zero.txt", "O2_O2+_CX_new.txt"}};

}  // namespace

float forig_el(const Sim& s, float en, int j) {
  return three_segment(en, s.elsengy0[j], s.elsengy1[j], s.elsengy2[j], s.selsmax[j]);
}

float forig_ex(const Sim& s, float en, int j) {
  return three_segment(en, s.ext0[j], s.extengy1[j], s.extengy2[j], s.sextmax[j]);
}

float forig_i(const Sim& s, float en, int j) {
  return three_segment(en, s.ionengy0[j], s.ionengy1[j], s.ionengy2[j], s.sionmax[j]);
}

// Electron-impact ionization of atomic hydrogen from its ground state: a fit in the reduced
// energy u = E/I with I = 13.6 eV.
float feh_i(float en) {
  const float I = 13.6f, s0 = 5.511e-20f;
  if (en <= I) return 0.0f;
  const float e = en / I + 1;
  const float u = e - 1;
  const float e2 = e * e, e3 = e2 * e, e4 = e3 * e, e5 = e4 * e;
  const double poly = 0.18102 - 1.0 / static_cast<double>(e) + 0.028706 / static_cast<double>(e2) -
                      2.0055 / static_cast<double>(e3) + 1.1819 / static_cast<double>(e4) -
                      0.36406 / static_cast<double>(e5);
  return static_cast<float>(
      static_cast<double>(s0) *
      (1 - 1.0 / static_cast<double>(u) + std::log(static_cast<double>(u)) * poly) /
      (static_cast<double>(e + 1)));
}

void dec1(Sim& s, std::string& tchr, int& dattp, int chtp, int ntp, int ctp, int extp) {
  if (chtp == 0) {
    if (ntp < 4) {
      dattp = 0;
      if (ctp == 0) {
        tchr = "eHel.txt";
      } else if (ctp == 1) {
        tchr = "eHex.txt";
      } else {
        dattp = 1;
        s.fcrs = feh_i;
      }
    } else if (ntp == 4) {
      dattp = 0;
      if (ctp == 0)
        tchr = "eO2_mt_PIC.txt";
      else if (ctp == 1) {
        if (extp >= 0 && extp <= 10) tchr = O2_CHANNELS[extp];
      } else {
        tchr = "eO2_i_PIC.txt";
      }
    } else {
      char msg[96];
      std::snprintf(msg, sizeof msg,
                    "Data for electron-neutral (= %d) particle collisions is missing\n", ntp);
      throw Fatal(msg, false);
    }
    return;
  }
  dattp = 0;
  if (ntp < 1 || ntp > 7) throw Fatal("Data for ion-neutral particle collisionis is missing");
  tchr = ION_FILES[ntp - 1][ctp == 0 ? 0 : 1];
}

CrossData read_crossec(const std::string& path) {
  InFile in = open_input(path);
  if (!in) throw Fatal("\nCan't find input file with cross-sections");
  std::FILE* f = in.get();
  const std::string bad = "The cross-section file " + path +
                          " must hold its last row index and then that many rows plus one "
                          "(energy, cross section)";
  long J = 0;
  if (!read_whole(f, J) || J < 0 || J > INT_MAX - 1) throw Fatal(bad);
  CrossData d;  // rows are stored as they are read: a wrong count cannot ask for huge storage
  for (long r = 0; r <= J; r++) {
    float E, S;
    if (std::fscanf(f, "%g %g\n", &E, &S) != 2) throw Fatal(bad);
    const std::string where = "The cross-section file " + path + ", row " + std::to_string(r + 1);
    finite(E, where, "energy");
    finite(S, where, "cross section");
    if (!d.E.empty() && !(E > d.E.back()))
      throw Fatal(where + ": the energies must increase from row to row");
    d.E.push_back(E);
    d.S.push_back(S);
  }
  return d;
}

void tcrossec(Sim& s, float* tarr, const std::string& crsarr, int imax, float de) {
  resample(tarr, read_crossec(s.dargv3 + crsarr), imax, de);
}

float sigma1(Sim& s, int jj, float energy) {
  if (s.crs.init1) {
    build_process(s, s.crs.sels, 1000, 0.01, s.crs.sels1, s.Hyd, 0, forig_el, &TableSet::elastic);
    s.crs.init1 = false;
  }
  if (energy < 10) return s.crs.sels[jj][static_cast<int>(energy * 100)];
  return s.crs.sels1[jj][coarse_index(energy)];
}

float sigma2(Sim& s, int jj, float energy, int exctp) {
  if (s.crs.init2) {
    build_sigma2(s);
    s.crs.init2 = false;
  }
  if (energy < 20) return s.crs.sext[jj][exctp][static_cast<int>(energy * 50)];
  return s.crs.sext1[jj][exctp][coarse_index(energy)];
}

float sigma3(Sim& s, int jj, float energy) {
  if (s.crs.init3) {
    build_process(s, s.crs.sion, 200, 0.1, s.crs.sion1, s.Hydion, 2, forig_i,
                  &TableSet::ionization);
    s.crs.init3 = false;
  }
  if (energy < 20) return s.crs.sion[jj][static_cast<int>(energy * 10)];
  return s.crs.sion1[jj][coarse_index(energy)];
}

float sigma4(Sim& s, int ii, int k, float energy) {
  Sim::CrossSections& c = s.crs;
  if (c.init4) {
    build_ion(s, 0, c.tables4, c.siel1, c.siel2, c.siel3, s.ascat, s.bscat);
    c.init4 = false;
  }
  if (s.HH[ii][k] == 0) return ion_fit(s.ascat[ii][k], s.bscat[ii][k], energy);
  return ion_lookup(c.siel1[ii][k], c.siel2[ii][k], c.siel3[ii][k], energy);
}

float sigma5(Sim& s, int ii, int k, float energy) {
  Sim::CrossSections& c = s.crs;
  if (c.init5) {
    build_ion(s, 1, c.tables5, c.sicx1, c.sicx2, c.sicx3, s.achrgx, s.bchrgx);
    c.init5 = false;
  }
  if (s.HH[ii][k] == 0) return ion_fit(s.achrgx[ii][k], s.bchrgx[ii][k], energy);
  return ion_lookup(c.sicx1[ii][k], c.sicx2[ii][k], c.sicx3[ii][k], energy);
}

}  // namespace tesmo
