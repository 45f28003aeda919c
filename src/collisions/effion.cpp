// Multi-step ionization: the probability that an electron-impact excitation of the first gas
// ends in an ionization through the excited states, from a table of effective ionization rate
// coefficients over electron temperature and density, divided by the excitation rate.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/check.h"
#include "base/constants.h"
#include "base/infile.h"
#include "collisions/collisions.h"
#include "driver/ardun.h"

namespace tesmo {

namespace {

const char* const EFI_FILE = "efi_rc.txt";

// First row of the 1 eV part of a table whose rows are 0.1 eV apart up to emin.
int first_coarse_row(float emin) { return static_cast<int>(10 * emin + 1); }

// Temperature [eV] that row i of the table stands for.
float row_temperature(int i, int i0, float emin) {
  if (i < i0) return static_cast<float>(i * 0.1);
  return static_cast<float>(i - i0) + emin + 1;
}

// Maxwellian excitation rate coefficient of gas 0 at temperature T [eV]: the integral of
// sigma v f(E) over 0.1 eV steps: maxwell_rate_step = sqrt(2e/m_e) 2/sqrt(pi) 0.1 in SI units.
float excitation_rate(Sim& s, float T) {
  float sum = 0.0f;
  for (int q = 1; q < 40000; q++) {
    const float E = static_cast<float>(q * 0.1);
    // the product with the exponential and the sum in double, stored as float
    sum =
        static_cast<float>(static_cast<double>(sum) + static_cast<double>(sigma2(s, 0, E, 0) * E) *
                                                          std::exp(static_cast<double>(-E / T)));
  }
  return static_cast<float>(static_cast<double>(sum * (maxwell_rate_step / T)) /
                            std::sqrt(static_cast<double>(T)));
}

void build_table(Sim& s) {
  Sim::EffIonTable& t = s.efs;
  const float scale = s.dshort1 != 0 && s.dshort > 0 ? s.dshort : 1.0f;
  EffIonData d = read_efi(s.dargv3 + EFI_FILE, scale);
  const float unit = (s.nc2p / s.area) / s.dx;  // real density of one particle per node
  for (float& n : d.dens) n = n / unit;
  t.emin = d.emin;
  t.emin1 = 9 * d.emin + 0.5f;
  t.dens = std::move(d.dens);
  t.seff = std::move(d.seff);
  t.sv_excit.assign(d.rows, 0.0f);
  const int i0 = first_coarse_row(d.emin);
  for (int i = 1; i < d.rows; i++)
    t.sv_excit[i] = excitation_rate(s, row_temperature(i, i0, d.emin));
  t.rows = d.rows - 1;
  t.cols = d.cols - 1;
}

// Nearest table row of temperature T, held within 0 .. rows.
int row_of(const Sim::EffIonTable& t, float T) {
  const double v = T < t.emin ? static_cast<double>(static_cast<float>(10 * T)) + 0.5
                              : static_cast<double>(t.emin1 + T);
  if (!(v >= 0)) return 0;
  return v < t.rows ? static_cast<int>(v) : t.rows;
}

}  // namespace

EffIonData read_efi(const std::string& path, float scale) {
  InFile in = open_input(path);
  if (!in) throw Fatal("\nCan't find input file for ef. Ionization (tableEfI)");
  std::FILE* f = in.get();
  const std::string bad = "The multi-step ionization table " + path +
                          " must hold its row count, column count and emin, then the column "
                          "densities and a rate coefficient for every row and column";
  EffIonData d;
  long rows = 0, cols = 0;
  if (!read_whole(f, rows) || !read_whole(f, cols) || std::fscanf(f, "%f", &d.emin) != 1)
    throw Fatal(bad);
  const std::string head = "The multi-step ionization table " + path;
  d.rows = in_range(rows, 1, 100000, head, "row count");
  d.cols = in_range(cols, 1, 100000, head, "column count");
  finite(d.emin, head, "emin");
  if (!(d.emin >= 0 && d.emin <= 100000))
    throw Fatal(head + ": emin must lie between 0 and 100000 eV");
  // numbers are stored as they are read: wrong counts cannot ask for huge storage
  for (int k = 0; k < d.cols; k++) {
    float n;
    if (std::fscanf(f, "%g", &n) != 1) throw Fatal(bad);
    finite(n, head + ", density " + std::to_string(k + 1), "density");
    if (!d.dens.empty() && !(n > d.dens.back()))
      throw Fatal(head + ": the column densities must increase");
    d.dens.push_back(n);
  }
  std::vector<float> flat;
  for (long r = 0; r < rows * cols; r++) {
    float v;
    if (std::fscanf(f, "%g", &v) != 1) throw Fatal(bad);
    finite(v, head + ", rate coefficient " + std::to_string(r + 1), "rate coefficient");
    flat.push_back(v * scale);
  }
  d.seff.assign(d.cols, std::vector<float>(d.rows));
  for (int i = 0; i < d.rows; i++)
    for (int k = 0; k < d.cols; k++) d.seff[k][i] = flat[static_cast<size_t>(i) * d.cols + k];
  return d;
}

float efsigma(Sim& s, float energy, float density) {
  Sim::EffIonTable& t = s.efs;
  if (t.init_flag) {
    build_table(s);
    t.init_flag = false;
  }
  const float n = density;
  if (n - t.dens[0] <= 0) return 0.0f;
  if (n - t.dens[t.cols] > 0) {
    char msg[64];
    std::snprintf(msg, sizeof msg, "Too high density! Density=%g", static_cast<double>(n));
    throw Fatal(msg, false);
  }
  const int i = row_of(t, energy);
  // below the first tabulated temperature (row 0) the excitation rate is 0: no ionization
  if (i == 0 || !(t.sv_excit[i] > 0)) return 0.0f;
  int k = 1;
  while (n - t.dens[k] > 0) k++;
  const float rate = ((t.dens[k] - n) * t.seff[k - 1][i] + t.seff[k][i] * (n - t.dens[k - 1])) /
                         (t.dens[k] - t.dens[k - 1]) -
                     t.seff[0][i];
  return rate / t.sv_excit[i];
}

}  // namespace tesmo
