// The two volume sources: new particles of every primary species at a steady (or tabulated)
// rate, placed by a uniform, half-sine or potential-weighted profile and drawn from a drifting
// Maxwellian whose temperature may vary linearly across the region; and the heating that
// re-draws a particle's velocity from the same distribution.
#include <cmath>
#include <cstdio>
#include <string>

#include "base/check.h"
#include "base/constants.h"
#include "base/infile.h"
#include "driver/ardun.h"
#include "particles/particles.h"
#include "random/distfunc.h"
#include "sources/sources.h"

namespace tesmo {

namespace {

// The parameters of one source, so that both share the same code.
struct Source {
  int kind;
  float L_s, nc2, nc3, nc05;
  int tas;
  float tasr;
  const fvec &vspart, &vsperpt, &vspar0, &vsperp0;
};

Source first_source(const Sim& s) {
  return {s.sourcD, s.L_s,    s.nc2,     s.nc3,    s.nc05,   s.tas,
          s.tasr,   s.vspart, s.vsperpt, s.vspar0, s.vsperp0};
}

Source second_source(const Sim& s) {
  // the second source has no potential-weighted kind: 4 is a half-sine profile there
  return {s.sourcD1 == 4 ? 2 : s.sourcD1,
          s.L_s1,
          s.nc21,
          s.nc31,
          s.nc051,
          s.tas1,
          s.tasr1,
          s.vspart1,
          s.vsperpt1,
          s.vspar01,
          s.vsperp01};
}

// Velocity of particle j from the source's distribution; dir 0 lets the sampler choose the
// sign along the field. The temperature scales with |1 - (x - centre) tasr / L_s|.
void source_velocity(Sim& s, const Source& src, int isp, int j, int dir) {
  const int R = table_index(frand(s), NTABLE);
  float vt = src.vspart[isp], vperp = src.vsperpt[isp];
  if (src.tas != 0) {
    const double d = (s.x[isp][j] - static_cast<double>(src.nc05)) * static_cast<double>(src.tasr) /
                     static_cast<double>(src.L_s);
    const float g = static_cast<float>(std::sqrt(std::fabs(1.0 - d)));
    vt *= g;
    vperp *= g;
  }
  maxwell(s, &s.vx[isp][j], &s.vy[isp][j], &s.vz[isp][j], vt, vperp, src.vspar0[isp],
          src.vsperp0[isp], R, s.cs, s.sn, dir);
}

// Cells of the potential-weighted profile: the source region with both edges rounded to the
// nearest node.
int first_cell(const Source& src) { return static_cast<int>(src.nc2 + 0.5f); }
int end_cell(const Source& src) { return static_cast<int>(src.nc3 + 0.5f); }

// Cell weights exp(alpha (phi - phi_mid)) of the potential-weighted profile and their running
// sum over the source region; returns the total.
double kind4_table(Sim& s, const Source& src) {
  const double P = s.phi[s.nc / 2];
  for (int i = 0; i < s.nc; i++) s.phi_six[i].y = static_cast<double>(s.phi[i]) - P;
  double S = 0;
  for (int i = first_cell(src); i < end_cell(src); i++) {
    s.kLen[i] = std::exp(static_cast<double>(s.alpha_Six) * s.phi_six[i].y);
    S += s.kLen[i];
    s.totalLen[i] = S;
  }
  return S;
}

double kind4_position(const Sim& s, const Source& src, float u, double S) {
  const int first = first_cell(src), end = end_cell(src);
  const double r = static_cast<double>(u) * S;
  int k = first;
  while (k + 1 < end && s.totalLen[k] < r) k++;
  const double c = k == first ? 0.0 : s.totalLen[k - 1];
  if (!(s.kLen[k] > 0)) return k;  // a weight lost to underflow: the cell's left edge
  return k + (r - c) / s.kLen[k];
}

double position(Sim& s, const Source& src, double S) {
  const float u = frand(s);
  if (src.kind == 1 || (src.kind == 4 && std::fabs(S) < 1e-5)) return u * src.L_s + src.nc2;
  if (src.kind == 4) return kind4_position(s, src, u, S);
  return (std::asin(2.0 * static_cast<double>(u) - 1.0) / pi_13 + 0.5) *
             static_cast<double>(src.L_s) +
         static_cast<double>(src.nc2);
}

// Whole particles owed by a source; the fraction stays for the next step.
int owed(float& Stemp, float rate) {
  Stemp += rate;
  // held within the int range: a negative share owes nothing, however large
  const int n = Stemp < 2e9f ? (Stemp > -2e9f ? static_cast<int>(Stemp) : -2000000000) : 2000000000;
  if (n != 0) Stemp -= n;
  return n;
}

void create(Sim& s, const Source& src, int isp, int n, double S) {
  for (int c = 0; c < n; c++) {
    const int i = new_particle(s, isp);
    s.x[isp][i] = position(s, src, S);
    source_velocity(s, src, isp, i, 0);
  }
}

// Step number of a table time: truncation, clamped to the int range.
int to_step(float steps) {
  if (!(steps > -2e9f)) return -2000000000;
  if (!(steps < 2e9f)) return 2000000000;
  return static_cast<int>(steps);
}

void read_time_table(Sim& s) {
  InFile in = open_input(s.dargv4);
  if (!in) throw Fatal("The file for cross-field heat flux is missing!");
  std::FILE* f = in.get();
  const std::string bad = "The source time table " + s.dargv4 +
                          " must hold a row count of at least 1 and as many rows of time and "
                          "factor";
  long nrow = 0;
  if (!read_whole(f, nrow) || nrow < 1 || nrow > 1000000000L) throw Fatal(bad);
  // rows are stored as they are read, so a wrong row count cannot ask for huge storage
  s.tsrc.clear();
  s.hfsrc.clear();
  for (long r = 0; r < nrow; r++) {
    float tr, hr;
    if (std::fscanf(f, "%e %e\n", &tr, &hr) != 2) throw Fatal(bad);
    const std::string where =
        "The source time table " + s.dargv4 + ", row " + std::to_string(r + 1);
    finite(tr, where, "time");
    finite(hr, where, "factor");
    const float steps = s.dshort != 0 ? (tr / s.dt) / s.dshort : tr / s.dt;
    s.tsrc.push_back(to_step(steps));
    s.hfsrc.push_back(hr);
  }
  s.srctab.nrow = static_cast<int>(nrow);
  s.srctab.j = 0;
}

}  // namespace

float t_src(Sim& s, int iisp) {
  if (s.timed == 0) return 1.0f;
  Sim::TimeTable& t = s.srctab;
  if (iisp != 0) return t.factor;
  if (t.first) {
    read_time_table(s);
    t.first = false;
  }
  const int* ts = s.tsrc.data();
  const float* hf = s.hfsrc.data();
  const int n = t.nrow, step = s.tstep;
  while (t.j < n && ts[t.j] < step) t.j++;
  const int j = t.j;
  // step differences in 64 bits: the clamped table steps may lie 4e9 apart
  auto diff = [](int a, int b) { return static_cast<float>(static_cast<long long>(a) - b); };
  if (j == 0)  // from 1 at step 0 to the first row's factor
    t.factor = (step * hf[0] + diff(ts[0], step)) / static_cast<float>(ts[0]);
  else if (j < n)
    t.factor =
        (diff(step, ts[j - 1]) * hf[j] + hf[j - 1] * diff(ts[j], step)) / diff(ts[j], ts[j - 1]);
  else
    t.factor = hf[n - 1];
  return t.factor;
}

void psrc(Sim& s) {
  const Source src = first_source(s);
  const double S = src.kind == 4 ? kind4_table(s, src) : 0.0;
  for (int isp = 0; isp < s.nsp / 2; isp++) {
    const int n = owed(s.Stemp[isp], s.Src_con[isp]);
    create(s, src, isp, n, S);
  }
}

void psrc1(Sim& s) {
  const Source src = second_source(s);
  for (int isp = 0; isp < s.nsp / 2; isp++) {
    const int n = owed(s.Stemp1[isp], s.Src_con1[isp] * t_src(s, isp));
    create(s, src, isp, n, 0.0);
  }
}

void heatup(Sim& s, int iisp, int j, int k) { source_velocity(s, first_source(s), iisp, j, k); }

void heatup1(Sim& s, int iisp, int j, int k) { source_velocity(s, second_source(s), iisp, j, k); }

}  // namespace tesmo
