// Neutral background of each gas: density and thermal-speed profiles on the nodes, from the
// deck's analytic kind (uniform, linear towards the source, exponential from the walls) or from
// a profile file, which is folded onto the system when it is longer.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/check.h"
#include "base/constants.h"
#include "base/infile.h"
#include "driver/ardun.h"
#include "input/input.h"

namespace tesmo {

namespace {

// Thermal speed [cells/step] of a gas at temperature T [eV].
float thermal_speed(const Sim& s, int k, float T) {
  return static_cast<float>(std::sqrt(std::fabs(static_cast<double>(T) * elementary_charge /
                                                static_cast<double>(s.mn[k]))) /
                            static_cast<double>(s.vscale));
}

void temperatures(Sim& s, int k, const fvec& T) {
  for (int i = 0; i <= s.nc; i++) {
    if (s.slow) s.Tneutshow[k][i] = T[i];
    s.Tneut[k][i] = thermal_speed(s, k, T[i]);
  }
}

// Analytic density at node i of kind 1 (linear from each wall to the first source's edges,
// empty inside the source) and kind 2 (exponential from each wall towards the source centre).
float analytic_density(const Sim& s, int k, int i) {
  const double N0 = s.Nneut0[k];
  if (s.n_neut_L[k] == 1) {
    if (i <= s.nc2) {
      if (!(s.nc2 > 0)) return static_cast<float>(N0);  // the wall node of an empty segment
      return static_cast<float>(N0 * (static_cast<double>(1 - static_cast<float>(i) / s.nc2)));
    }
    if (i < s.nc3) return 0.0f;
    if (!(s.nc - s.nc3 > 0)) return static_cast<float>(N0);
    return static_cast<float>(
        N0 * (static_cast<double>(1 - static_cast<float>(s.nc - i) / (s.nc - s.nc3))));
  }
  if (s.n_neut_L[k] == 2) {
    if (i < s.nc05) {
      const float a = -static_cast<float>(i) * s.dlabda[k];
      return static_cast<float>(N0 * std::exp(static_cast<double>(a)));
    }
    if (i > s.nc05) {
      const float a = static_cast<float>(i - s.nc) * s.dlabda[k];
      return static_cast<float>(N0 * std::exp(static_cast<double>(a)));
    }
    return 0.0f;
  }
  return static_cast<float>(N0);
}

struct Point {
  double x;    // position [cells]
  float n, T;  // density [m^-3], temperature [eV]
};

std::string profile_name(const Sim& s, int k) {
  return s.dargv2 + (k == 0 ? ".txt" : k == 1 ? "1.txt" : "2.txt");
}

std::vector<Point> read_profile(Sim& s, const std::string& name) {
  InFile in = open_input(name);
  if (!in) throw Fatal("txt file for neutral density and temperature profiles is missing!");
  std::FILE* f = in.get();
  const std::string bad = "The neutral profile " + name +
                          " must hold its interval count and then that many points plus one "
                          "(position, density, temperature)";
  long m = 0;
  if (!read_whole(f, m) || m < 0) throw Fatal(bad);
  const double unit = s.dshort1 ? static_cast<double>(s.dshort * s.dx) : static_cast<double>(s.dx);
  // points are stored as they are read, so a wrong count cannot ask for huge storage
  std::vector<Point> p;
  for (long r = 0; r <= m; r++) {
    double x;
    float n, T;
    if (std::fscanf(f, "%lf %e %e\n", &x, &n, &T) != 3) throw Fatal(bad);
    const std::string where = "The neutral profile " + name + ", point " + std::to_string(r + 1);
    x = finite(x / unit, where, "position");
    finite(n, where, "density");
    finite(T, where, "temperature");
    if (!p.empty() && !(x > p.back().x)) throw Fatal("x_neutral is not monotonic!");
    p.push_back({x, n, T});
  }
  return p;
}

// A profile longer than the system keeps its left wall region and its right wall region, each
// dlabda cells long, the right one shifted so that its last point lands on the right wall.
void fold(Sim& s, int k, std::vector<Point>& p) {
  const double last = p.back().x;
  if (!(last - static_cast<double>(s.xnc) > 1.0)) return;
  if (s.dshort1) {
    char msg[64];
    std::snprintf(msg, sizeof msg, "vx= %lf\n", last);
    throw Fatal(std::string(msg) + "x_neutral > L_x !");
  }
  const double L = s.dlabda[k];
  size_t keep = 0;
  while (keep < p.size() && p[keep].x < L) keep++;
  size_t from = 0;
  while (from < p.size() && p[from].x < last - L) from++;
  const float shift = static_cast<float>(last - static_cast<double>(s.xnc));
  std::vector<Point> out(p.begin(), p.begin() + std::min(keep + 1, p.size()));
  for (size_t r = from + 1; r < p.size(); r++)
    out.push_back({p[r].x - static_cast<double>(shift), p[r].n, p[r].T});
  p = out;
}

// Nodes up to the first point take its values, nodes from the last point on take the last
// one's, and the nodes in between are interpolated linearly.
void fill_nodes(Sim& s, int k, const std::vector<Point>& p, fvec& T) {
  const int nc = s.nc;
  // the cell of a position, truncated toward zero and held within -1 .. nc + 1
  auto cell = [nc](double x) {
    if (!(x > -1)) return -1;
    return x < nc + 1 ? static_cast<int>(x) : nc + 1;
  };
  auto clamp = [nc, &cell](double x) { return std::min(std::max(cell(x), 0), nc); };
  fvec& n = s.Nneut[k];
  for (int l = 0; l <= clamp(p.front().x); l++) {
    n[l] = p.front().n;
    T[l] = p.front().T;
  }
  for (int l = clamp(p.back().x); l <= nc; l++) {
    n[l] = p.back().n;
    T[l] = p.back().T;
  }
  for (size_t r = 1; r < p.size(); r++) {
    const int lo = cell(p[r - 1].x), hi = cell(p[r].x);
    for (int l = std::max(lo + 1, 0); l <= std::min(hi, nc); l++) {
      const float w = static_cast<float>((l - p[r - 1].x) / (p[r].x - p[r - 1].x));
      n[l] = (1 - w) * p[r - 1].n + w * p[r].n;
      T[l] = (1 - w) * p[r - 1].T + w * p[r].T;
    }
  }
}

}  // namespace

void neutinp(Sim& s) {
  s.ecolsp = s.ecollisional - 1;
  for (int k = 0; k < s.Nnum; k++) {
    s.icolsp[k] -= 1;
    fvec T(s.ng, 0.0f);
    const int kind = s.n_neut_L[k];
    if (kind >= 0 && kind <= 2) {
      for (int i = 0; i <= s.nc; i++) {
        s.Nneut[k][i] = analytic_density(s, k, i);
        T[i] = s.Tneut0[k];
      }
      temperatures(s, k, T);
    } else if (kind == 3) {
      std::vector<Point> p = read_profile(s, profile_name(s, k));
      fold(s, k, p);
      fill_nodes(s, k, p, T);
      temperatures(s, k, T);
    }
  }
  mccpar(s);
}

}  // namespace tesmo
