// Text of a small input deck for the tests: every group of the general deck on its own line
// behind a label, any group replaceable, and two species blocks behind it.
#pragma once

#include <map>
#include <string>

namespace tesmo::testing {

// Default text of each group of the general deck (1 to 34): a floating system of 10 cells.
inline std::map<int, std::string> default_groups() {
  std::map<int, std::string> g;
  g[1] = "2 10 1e6 1e-10 0.01 1e-4 1.0 0.0 0.0";
  g[2] = "0.0 0.0 16 0 1000 0.0 0";
  g[3] = "10 64";
  g[4] = "0.0 0.0 0.0 0.0 0.0 0 V";
  g[5] = "0.0 0.0 0.0 0.0 0.0";
  g[6] = "1 0.0 0.0";
  g[7] = "0 0 0 0 20 0 0";
  g[8] = "0 0 0 0 0.0 0.005";
  g[9] = "0 1.0 0";
  g[10] = "0 0.0 0.001 0.0 0.0 0 0.0 0.0";
  g[11] = "0 0 0.0 0.001 0.0 0.0 0 0.0 0.0";
  g[12] = "0 0.0 0.0 0";
  g[13] = "0 0 0 0 0 0";
  for (int k = 14; k <= 16; k++) g[k] = "0.0 0.0 0.0 0 0.0";  // gases: the profile kind is whole
  for (int k = 17; k <= 34; k++) g[k] = "0 0.0 0.0 0.0 0.0";
  g[19] = "0 0 0.0 0.0 0.0 0.0";
  return g;
}

// One species block (groups 1 to 9, and further channel groups under key 10), each group
// behind a label line; `ion` gives protons instead of electrons.
inline std::string species_block(const std::map<int, std::string>& over = {}, bool ion = false) {
  std::map<int, std::string> g;
  g[1] = ion ? "1.6022e-19 1.6726e-27 1 1 0" : "-1.6022e-19 9.109e-31 1 1 0";
  g[2] = "1e14 1.0 1.0 0.0 0.0";  // 100 particles in the default system
  g[3] = "0.0 0.0 0.0 0.0 0.0";
  g[4] = "0.0 0.0 0.0 0.0 0.0 0";
  g[5] = "0.0 1.0 1.0 0.0 0.0";
  g[6] = "0.0 1.0 1.0 0.0 0.0";
  g[7] = ion ? "10 0.0 10.0 10 -1e4 1e4 0 0 0 0" : "10 0.0 10.0 10 -1e6 1e6 0 0 0 0";
  g[8] = "0 0 0 0.0 0.0 0.0 0.0";
  g[9] = "0.0 0.0 0 0 0.0 0.0";
  for (const auto& [k, v] : over) g[k] = v;
  std::string out;
  for (const auto& [k, v] : g) out += "species_group_" + std::to_string(k) + "\n" + v + "\n";
  return out;
}

// Electrons and protons: the two blocks of the default deck.
inline std::string two_species() { return species_block() + species_block({}, true); }

// The deck text with the groups of `over` replacing the defaults, each behind a label line.
inline std::string make_deck(const std::map<int, std::string>& over = {},
                             const std::string& tail = two_species()) {
  std::map<int, std::string> g = default_groups();
  for (const auto& [k, v] : over) g[k] = v;
  std::string out = "Test deck\n";
  for (const auto& [k, v] : g) out += "group_" + std::to_string(k) + " labels here\n" + v + "\n";
  return out + tail;
}

// A periodic, field-solved, warm electron plasma over a fixed ion background: 1e16 m^-3,
// Te = 1 eV, 64 cells of 0.49 Debye lengths, omega_pe dt = 0.2, a 5 % density perturbation of
// one wavelength over the system; `electrons` super-particles in the species and as many in
// its twin (the load puts the deck density into each, so each block holds half of it).
// Groups in `over` replace those of the deck.
inline std::string periodic_plasma_deck(int electrons,
                                        const std::map<int, std::string>& over = {}) {
  const double area = 1e-4, length = 2.33126881e-3, half = 0.5e16;
  const std::string nc2p = std::to_string(area * length * half / electrons);
  std::map<int, std::string> g = {
      {1, "1 64 " + nc2p + " 3.5450575e-11 2.33126881e-3 1e-4 1.0 0.0 0.0"},
      {2, "1.6022e-3 0.0 16 0 " + std::to_string(2 * electrons) + " 0.0 3"},
      {4, "0.50929582 0.0 0.0 0.0 0.0 0 V"},
      {7, "0 0 0 0 1000000 0 0"},
      {8, "0 0 0 0 0.0 0.001"}};
  for (const auto& [k, v] : over) g[k] = v;
  return make_deck(g, species_block({{2, "5e15 1.0 1.0 0.0 0.0"}}));
}

}  // namespace tesmo::testing
