// Reads the data file a fast run with the wall energy-flux diagnostics writes (the history
// table of B.dat) and reports what a sheath study looks at first: the particle counts over the
// run, and over the last third of the samples the mean potential at the two probes and the
// electron and ion temperatures at the second probe. With the first probe on the floating left
// wall and the second in the middle of the gap, the centre-to-wall drops are given in units of
// Te/e beside the collisionless sheath-plus-presheath estimate
// 1/2 ln[(mi/(2 pi me))/(1 + Ti/Te)] + ln 2. The right wall is grounded (0 V).
//   sheath_probe DATAFILE [MI_OVER_ME]
// Electrons are species 0 and ions species 1; MI_OVER_ME defaults to the proton's 1836.15.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& why) {
  std::printf("sheath_probe: %s\n", why.c_str());
  std::exit(1);
}

// The rows of the history table: the lines whose every word is a number (the two header lines
// are not).
std::vector<std::vector<double>> rows_of(const std::string& name) {
  std::ifstream in(name);
  if (!in) fail("cannot open " + name);
  std::vector<std::vector<double>> rows;
  for (std::string line; std::getline(in, line);) {
    std::stringstream ss(line);
    std::vector<double> row;
    bool numbers = true;
    for (std::string word; numbers && ss >> word;) {
      char* end = nullptr;
      row.push_back(std::strtod(word.c_str(), &end));
      numbers = *end == '\0' && std::isfinite(row.back());
    }
    if (numbers && !row.empty()) rows.push_back(row);
  }
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DATAFILE [MI_OVER_ME]\n", argv[0]);
    return 1;
  }
  const double mi_me = argc > 2 ? std::atof(argv[2]) : 1836.15;
  const std::vector<std::vector<double>> rows = rows_of(argv[1]);
  // sample number, 7 values per species (count, wall fluxes, energy fluxes, probe
  // temperatures), the two probe potentials
  if (rows.size() < 3) fail(std::string(argv[1]) + " holds fewer than three history samples");
  const size_t width = rows[0].size();
  if (width < 3 + 2 * 7 || (width - 3) % 7 != 0)
    fail(std::string(argv[1]) +
         " is not the history table of a run with the wall energy-flux "
         "diagnostics and the field (Ef_flag = 1, field = 1, no gas)");
  const size_t nsp = (width - 3) / 7;
  for (const auto& r : rows)
    if (r.size() != width) fail(std::string(argv[1]) + " has rows of different lengths");
  auto col = [&](const std::vector<double>& r, size_t isp, size_t k) { return r[1 + 7 * isp + k]; };

  std::printf("%zu history samples of %zu species\nparticles:", rows.size(), nsp);
  for (size_t at : {size_t{0}, rows.size() / 3, 2 * rows.size() / 3, rows.size() - 1}) {
    std::printf("\n  sample %5zu:", at);
    for (size_t isp = 0; isp < nsp; isp++) std::printf(" %8.0f", col(rows[at], isp, 0));
  }
  const size_t first = 2 * rows.size() / 3;
  double p1 = 0, p2 = 0, Te = 0, Ti = 0;
  for (size_t i = first; i < rows.size(); i++) {
    p1 += rows[i][width - 2];
    p2 += rows[i][width - 1];
    Te += col(rows[i], 0, 6);  // temperature at the second probe
    Ti += col(rows[i], 1, 6);
  }
  const double n = static_cast<double>(rows.size() - first);
  p1 /= n, p2 /= n, Te /= n, Ti /= n;
  if (!(Te > 0)) fail("the electron temperature at the second probe is not positive");
  std::printf("\n\nmeans over samples %zu to %zu:\n", first, rows.size() - 1);
  std::printf("  potential: left wall (probe 1) %.3f V, centre (probe 2) %.3f V, right wall 0 V\n",
              p1, p2);
  std::printf("  temperatures at the centre: Te = %.3f eV, Ti = %.3f eV\n", Te, Ti);
  const double estimate = 0.5 * std::log(mi_me / (2 * M_PI) / (1 + Ti / Te)) + std::log(2.0);
  std::printf("\ncentre-to-wall drop: left %.3f Te/e, right %.3f Te/e\n", (p2 - p1) / Te, p2 / Te);
  std::printf("sheath-plus-presheath estimate for mi/me = %.1f, Ti/Te = %.3f: %.3f Te/e\n", mi_me,
              Ti / Te, estimate);
  return 0;
}
