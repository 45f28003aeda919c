// The decks of the continuation checks: every golden deck and one deck for each feature whose
// state a continued run must carry over, each with the run length and output group set for a
// run of N steps and a run of N/2 continued for N/2 more.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "deck_text.h"

namespace tesmo::testing {

namespace continuation {

namespace fs = std::filesystem;

inline std::string text_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The line of values that follows the first line starting with one of the labels.
inline size_t values_line(const std::vector<std::string>& lines,
                          std::initializer_list<const char*> labels) {
  for (size_t i = 0; i + 1 < lines.size(); i++)
    for (const char* l : labels)
      if (lines[i].rfind(l, 0) == 0) return i + 1;
  throw std::runtime_error(std::string("no line labelled ") + *labels.begin());
}

inline std::vector<std::string> words(const std::string& line) {
  std::stringstream ss(line);
  std::vector<std::string> w;
  for (std::string x; ss >> x;) w.push_back(x);
  return w;
}

inline std::string joined(const std::vector<std::string>& w) {
  std::string out;
  for (const std::string& x : w) out += (out.empty() ? "" : " ") + x;
  return out;
}

struct Case {
  std::string name;                               // what the case shows
  std::string deck;                               // its text
  std::map<std::string, std::string> files = {};  // input files beside it, by suffix
  // N; N/2 = 22 falls neither on a history sample after the compressions nor on a window end
  int steps = 44;
  int datstep = 11;  // a divisor of N/2: run B's final data file at N/2 is run A's
  double fewer = 1;  // fewer particles than the deck asks for
  int slow = -1;     // full diagnostics switched on (1) or off (0); -1: as the deck has it
  // lines of values replaced: the label line they follow, and the new values
  std::vector<std::pair<std::string, std::string>> edits = {};
};

inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The case's deck with its output group (slow dwindow datstep dmpstep last_step origdmp
// origres) set for a run of `last` steps, dumps every N/2 steps and the dump form `origdmp`,
// and with `fewer` times fewer particles (nc2p scaled up).
inline std::string with_run(const Case& c, int last, int origdmp) {
  std::vector<std::string> lines;
  std::stringstream ss(c.deck);
  for (std::string l; std::getline(ss, l);) lines.push_back(l);
  const size_t g7 = values_line(lines, {"slow dwindow datstep", "group_7 labels"});
  std::vector<std::string> w = words(lines[g7]);
  if (c.slow >= 0) w[0] = std::to_string(c.slow);
  w[2] = std::to_string(c.datstep);
  w[3] = std::to_string(c.steps / 2);
  w[4] = std::to_string(last);
  w[5] = std::to_string(origdmp);
  lines[g7] = joined(w);
  for (const auto& [label, values] : c.edits) lines[values_line(lines, {label.c_str()})] = values;
  const size_t g1 = values_line(lines, {"nsp nc nc2p", "group_1 labels"});
  w = words(lines[g1]);
  char nc2p[32];
  std::snprintf(nc2p, sizeof nc2p, "%.9g", std::stod(w[2]) * c.fewer);
  w[2] = nc2p;
  lines[g1] = joined(w);
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

inline std::string golden_deck(const fs::path& path) { return text_of(path.string()); }

// The decks of the golden regression: those of the checksum cases and the two of the output
// files.
inline std::vector<Case> golden_cases() {
  std::vector<Case> out;
  const fs::path golden = fs::path(TESMO_SOURCE_DIR) / "tests/golden";
  std::vector<fs::path> cases;
  for (const auto& e : fs::directory_iterator(golden / "checksums"))
    if (e.path().extension() == ".case") cases.push_back(e.path());
  std::sort(cases.begin(), cases.end());
  for (const fs::path& p : cases) {
    std::stringstream ss(text_of(p.string()));
    for (std::string line; std::getline(ss, line);)
      if (line.rfind("deck: ", 0) == 0) {
        const fs::path deck = p.parent_path() / line.substr(6);
        // the bench decks hold 10^6 particles: a fiftieth of them shows the same
        const bool bench = deck.string().find("bench") != std::string::npos;
        std::map<std::string, std::string> files;  // a deck on table sets has its gas file
        if (fs::exists(deck.string() + ".gas")) files[".gas"] = text_of(deck.string() + ".gas");
        out.push_back({p.stem().string(), golden_deck(deck), files, 44, 11, bench ? 50.0 : 1.0});
      }
  }
  for (const char* d : {"fast/fast.inp", "full/full.inp"})
    out.push_back({d, golden_deck(golden / d)});
  return out;
}

// The features whose state only some decks carry across the dump.
inline std::vector<Case> carried_cases() {
  const std::string drive = "5.0 0.0 3.0 1e8 0.0";
  return {
      {"floating wall", periodic_plasma_deck(200, {{4, "0.50929582 0.0 0.0 0.0 0.0 0 V"}})},
      {"current source", periodic_plasma_deck(200, {{4, "0.50929582 0.0 0.0 1e-9 0.0 0 I"},
                                                    {5, "1e-3 0.0 5e-4 1e8 0.0"}})},
      {"ideal voltage source",
       periodic_plasma_deck(200, {{4, "0.50929582 0.0 0.0 1.0 0.0 0 V"}, {5, drive}})},
      {"series R-L-C",
       periodic_plasma_deck(200, {{4, "0.50929582 10.0 1e-6 1e-10 2e-12 0 V"}, {5, drive}})},
      // ions pushed every sixth step: the dump at step 22 falls inside a sub-cycle, and the
      // ions' wall current and summed field are read before their next push
      {"sub-cycled ions",
       make_deck({{6, "1 0.0 0.0"}},
                 species_block() + species_block({{1, "1.6022e-19 1.6726e-27 6 1 0"}}, true))},
      // the second source follows a table whose rows lie at steps 10, 20 and 50
      {"source time table",
       make_deck({{6, "1 0.0 0.0"}, {11, "1 1 3e23 0.002 0.005 0.0 0 0.0 0.0"}},
                 species_block({{6, "1.0 1.0 1.0 0.0 0.0"}}) +
                     species_block({{6, "1.0 1.0 1.0 0.0 0.0"}}, true)),
       {{".src", "3\n1e-9 2.0\n2e-9 0.7\n5e-9 3.0\n"}}},
      // a source weighted by exp(alpha phi): the boundary pass reads the potential
      {"potential-weighted source",
       make_deck({{6, "1 0.0 0.0"}, {10, "4 2e22 0.002 0.005 0.0 0 0.0 0.5"}},
                 species_block({{5, "1.0 1.0 1.0 0.0 0.0"}}) +
                     species_block({{5, "1.0 1.0 1.0 0.0 0.0"}}, true))},
      // full diagnostics of a magnetised plasma in a driven R-L-C circuit, with the
      // anisotropy, a distribution window, Coulomb collisions and ions pushed every sixth
      // step: the current's series and spectrum, the flows along the field, the temperature
      // difference of the two species
      {"magnetised circuit with full diagnostics",
       make_deck({{1, "2 10 1e6 1e-10 0.01 1e-4 1.0 0.05 20"},
                  {4, "0.0 50.0 1e-7 1e-9 0.0 0 V"},
                  {5, "0.0 0.0 5.0 1e8 0.0"},
                  {6, "1 0.0 0.0"},
                  {8, "0 0 1 1 0.0 0.005"},
                  {9, "0 1.0 1 0.0 0.005"},
                  {12, "2 1e16 1.0 1"}},
                 species_block() + species_block({{1, "1.6022e-19 1.6726e-27 6 1 0"}}, true)),
       {},
       44,
       2,
       1,
       1},  // a data file every 2 steps writes the averages published before
      // frames of 4 steps every 7 (windows 1-4, 11-14, 21-24): one spans the dump at 22
      {"movie", make_deck({{6, "1 0.0 0.0"}, {8, "4 7 0 0 0.0 0.005"}})},
      // every neutral-collision process with full diagnostics: the event profiles and the
      // excitation counts of the probes accumulate across the dump
      {"neutral collisions with full diagnostics",
       text_of(fs::path(TESMO_SOURCE_DIR) / "bench/bench_mcc.inp"),
       {},
       44,
       11,
       50.0,
       1,
       {{"nfft1 HISTMAX", "10 4096"}}},
      // the stop test every 15 steps: the periodic plasma keeps its count, so the test at
      // step 30 finds it settled and ends the run 16 steps later, with full diagnostics
      {"stop criterion", periodic_plasma_deck(200, {{9, "15 1.0 0"}})},
  };
}

}  // namespace continuation

}  // namespace tesmo::testing
