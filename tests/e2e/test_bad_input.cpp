// Bad decks and bad input files through the real binary: each stops with its one message on
// standard output and status 1, and leaves no file behind.
#include <cstring>
#include <filesystem>
#include <map>

#include "cli_fixture.h"

namespace tesmo::testing {
namespace {

// One row of a refusal table, filled in by position. The last three members have defaults, so a
// row that needs just a deck and a message stops after three values, while a row with a setup
// command must still write {} and "" for the members it skips. expect_refusals reads the rows; it
// uses `what` just to name the row in a failure.
struct BadInput {
  const char* what;
  // Written to the test directory before setup runs, even for the rows whose setup then swaps the
  // deck for a directory or a pipe.
  std::string deck;
  // Compared with the tail of the output, so text printed earlier does not matter, but the message
  // itself must occur exactly once.
  std::string message;  // the end of standard output, "D" standing for the deck name
  // Pairs of name and content. A D in the name is replaced by the deck name, so "D.src" is written
  // as bad.inp.src; the content is written as it stands.
  std::vector<std::pair<std::string, std::string>> files = {};  // further input files
  // Passed on without the replacement of D. "old.dmp abc", for instance, gives the program a dump
  // file and a step.
  std::string args = "";                                        // after the deck name
  // Runs after the deck and the further files are written and before the directory is listed, so
  // what it creates counts as present from the start. It must exit with 0, and a D in it is
  // replaced: "mkfifo D.txt" makes the pipe bad.inp.txt.
  std::string setup = "";  // a shell command run in the directory before the program
};

// The first map edits the electron block and the second the general groups. The proton block keeps
// its defaults, so a refusal caused by the first map names species 0.
std::string with_electrons(const std::map<int, std::string>& electron,
                           const std::map<int, std::string>& general = {}) {
  // The order of the two blocks sets the species numbers: electrons are 0, protons are 1.
  return make_deck(general, species_block(electron) + species_block({}, true));
}

// One gas whose density profile comes from the file D.txt.
std::string profile_deck() {
  // The system is 0.04 m long with 40 cells, which keeps the 1 mm cell of the default deck and
  // matches the last position, 0.04, in the complete profile files of the tables. The default
  // density then loads about 1e14 * 1e-4 * 0.04 / 1e6 = 400 particles per block, well below the
  // MAXLEN of 10000 set here. The fourth value of group 14, 3, is the profile kind that reads the
  // file.
  return make_deck({{1, "2 40 1e6 1e-10 0.04 1e-4 1.0 0.0 0.0"},
                    {2, "0.0 0.0 16 0 10000 0.0 0"},
                    {13, "1 1 2 0 0 0"},
                    {14, "1e19 1.67e-27 0.03 3 0.01"}});
}

// A second source that follows the time table D.src.
std::string timed_deck() { return make_deck({{11, "1 1 1e20 0.002 0.0 0.0 0 0.0 0.0"}}); }

// Shared by the rows whose file has a bad count or too few values. The truncated one announces 3
// intervals, so 4 points or 12 numbers, and holds 5 after the count. A value that can be read but
// is not finite has its own message, which names the point.
const char* kProfileBad =
    "The neutral profile D.txt must hold its interval count and then that many points plus one "
    "(position, density, temperature)\n";
// The truncated table announces 3 rows, so 6 numbers, and holds 3.
const char* kTableBad =
    "The source time table D.src must hold a row count of at least 1 and as many rows of time "
    "and factor\n";
// A beginning that each row completes with the position, counted from 1, of the first number that
// could not be read: a file holding 0, 1 and 2 ends at number 4. The 11 numbers are the nodes of
// the 10 default cells.
const char* kPotBad =
    "The potential file D.pot must hold 11 numbers; it ends or holds text at number ";

// Rows for decks that end early, reals that are not finite or out of range, run sizes, and damaged
// dumps and side files. Most change one group of a deck that is otherwise complete, so the
// expected message can come from that group alone. Quoted values carry the digits of single
// precision: -1e-10 appears as -1.00000001e-10. As an example of a size, density 2e15 gives 2e15 *
// 1e-4 * 0.01 / 1e6 = 2000 particles, above the default MAXLEN of 1000.
std::vector<BadInput> cases() {
  // Kept whole so that one row can cut it. The search from the end finds species_group_3 of the
  // second block, so the text stops after group 2 of species 1, and the message names species 1
  // group 3.
  std::string full = make_deck();
  std::string garbage;
  // A fixed formula gives the same bytes on every run. Since 37 is odd, the pattern passes through
  // all 256 byte values, zero bytes included, before it repeats. It starts with the bytes 11, 48
  // and 85, that is a vertical tab, "0" and "U": a reader of numbers gets one 0 and then stops at
  // text, which is why the potential file made of it fails at number 2.
  for (int i = 0; i < 600; i++) garbage += static_cast<char>((i * 37 + 11) % 256);
  const std::string g1 = "START: input deck D, group 1: ";
  // Includes the group number, 2, so it serves just the rows that spoil the density, temperature
  // or drift line of the electrons.
  const std::string sp = "START: input deck D, species 0 group 2: ";
  return {
      {"empty deck", "",
       "START: input deck D ended while reading group 1 (nsp nc nc2p dt length area epsilon "
       "bmag psi)\n"},
      {"binary garbage", garbage,
       "START: input deck D ended while reading group 1 (nsp nc nc2p dt length area epsilon "
       "bmag psi)\n"},
      {"only labels", "nsp nc nc2p dt\nlabels and more labels\n",
       "START: input deck D ended while reading group 1 (nsp nc nc2p dt length area epsilon "
       "bmag psi)\n"},
      {"no species", make_deck({{1, "0 10 1e6 1e-10 0.01 1e-4 1.0 0.0 0.0"}}),
       "START: The deck must declare at least one species (nsp >= 1)!\n\n"},
      {"no cells", make_deck({{1, "2 0 1e6 1e-10 0.01 1e-4 1.0 0.0 0.0"}}),
       "START: The system needs at least one cell (nc >= 1)!\n\n"},
      {"huge cell count", make_deck({{1, "2 2147483646 1e6 1e-10 0.01 1e-4 1.0 0.0 0.0"}}),
       g1 + "nc = 2147483646 is outside 1 to 268435456\n"},
      {"cell count beyond int", make_deck({{1, "2 99999999999 1e6 1e-10 0.01 1e-4 1 0 0"}}),
       g1 + "nc = 99999999999 is outside -2147483648 to 2147483647\n"},
      {"zero nc2p", make_deck({{1, "2 10 0 1e-10 0.01 1e-4 1.0 0.0 0.0"}}),
       g1 + "nc2p = 0 must be positive\n"},
      {"negative time step", make_deck({{1, "2 10 1e6 -1e-10 0.01 1e-4 1.0 0.0 0.0"}}),
       g1 + "dt = -1.00000001e-10 must be positive\n"},
      {"infinite length", make_deck({{1, "2 10 1e6 1e-10 inf 1e-4 1.0 0.0 0.0"}}),
       g1 + "length is not a finite number\n"},
      {"zero area", make_deck({{1, "2 10 1e6 1e-10 0.01 0 1.0 0.0 0.0"}}),
       g1 + "area = 0 must be positive\n"},
      {"nan drive frequency", make_deck({{5, "0.0 0.0 1.0 nan 0.0"}}),
       "START: input deck D, group 5: w0 is not a finite number\n"},
      {"real beyond single precision", make_deck({{10, "0 1e39 0.001 0.0 0.0 0 0.0 0.0"}}),
       "START: input deck D, group 10: Src is not a finite number\n"},
      {"nan temperature", with_electrons({{2, "1e14 nan 1.0 0.0 0.0"}}),
       sp + "Tpar is not a finite number\n"},
      {"infinite drift, reflecting walls",
       with_electrons({{2, "1e14 1.0 1.0 inf 0.0"}}, {{2, "0.0 0.0 16 0 1000 0.0 2"}}),
       sp + "vpar is not a finite number\n"},
      {"huge finite drift, reflecting walls",
       with_electrons({{2, "1e14 1.0 1.0 1e38 0.0"}}, {{2, "0.0 0.0 16 0 1000 0.0 2"}}),
       "ADJUST: a particle of species 0 stands at x = 1e+31 cells, far outside a system of 10 "
       "cells: its speed is beyond what the time step can follow\n"},
      {"nan in the second-source line", with_electrons({{6, "0.5 nan 1.0 0.0 0.0"}}),
       "START: input deck D, species 0 group 6: Tpar is not a finite number\n"},
      {"negative density with a source on",
       with_electrons({{2, "-1e14 1.0 1.0 0.0 0.0"}}, {{10, "1 1e20 0.002 0.0 0.0 0 0 0"}}),
       sp + "initial particle count wt*area*length*density/nc2p = -99.5 is outside 0 to "
            "2147483647\n"},
      {"density beyond any count", with_electrons({{2, "1e30 1.0 1.0 0.0 0.0"}}),
       sp + "initial particle count wt*area*length*density/nc2p = 9.99999984e+17 is outside "
            "0 to 2147483647\n"},
      {"more particles than MAXLEN", with_electrons({{2, "2e15 1.0 1.0 0.0 0.0"}}),
       "START: species 0 would load 2000 particles, more than MAXLEN = 1000\n"},
      {"arrays larger than the machine", make_deck({{2, "0.0 0.0 16 0 2000000000 0.0 0"}}),
       "START: the arrays of this run would take 179 GiB, more than the memory available "
       "(check nsp, nc, MAXLEN, nfft, HISTMAX and the bins)\n"},
      {"zero mass", with_electrons({{1, "-1.6022e-19 0 1 1 0"}}),
       "START: input deck D, species 0 group 1: m = 0 must be positive\n"},
      {"negative ccc", make_deck({{12, "-1 1e16 1.0 1"}}), "START: ccc can not be negative!\n\n"},
      {"negative injection type",
       with_electrons({{8, "1 2 0 0.2 0.2 1.0 1.0"}, {9, "10.0 10.0 -1 -1 2.0 2.0"}}),
       "This type of injection is not known, check injection for isp=0\n"},
      {"tiny bmag, wall mode 2",
       with_electrons({{4, "0.0 0.0 0.0 0.0 0.0 2"}},
                      {{1, "2 10 1e6 1e-10 0.01 1e-4 1.0 1e-30 0.0"}}),
       "START: species 0, wall mode 2: count_max (the steps of one gyration) = "
       "-3.57218414e+29 is outside -2147483647 to 2147483647\n"},
      {"magnetised injection with T_par != T_perp",
       with_electrons({{3, "1e20 1.0 2.0 0.0 0.0"}}, {{1, "2 10 1e6 1e-10 0.01 1e-4 1 0.1 0"}}),
       "For magnetized particles injected at the wall T_par=T_perp\n"},
      {"injection beyond MAXLEN", with_electrons({{3, "1e38 1.0 1.0 0.0 0.0"}}),
       "START: species 0 would inject 1e+18 particles per push at the left wall, more than "
       "MAXLEN = 1000\n"},
      {"species block cut short", full.substr(0, full.rfind("species_group_3")),
       "START: input deck D ended while reading species 1 group 3 (flux Tpar Tperp vpar "
       "vperp)\n"},
      {"binary dump of another version",
       make_deck({{7, "0 0 0 0 20 1 0"}}),
       "Incompatible dump file version\a",
       {{"old.dmp", "1.11\n0.0"}},
       "old.dmp"},
      {"binary dump cut short",
       make_deck({{7, "0 0 0 0 20 1 0"}}),
       "Dump: file old.dmp ends early: it is truncated\n",
       {{"old.dmp", "1.12"}},
       "old.dmp"},
      {"text dump cut short",
       make_deck(),
       "Dump: file old.dmp ends early: it is truncated\n",
       {{"old.dmp", "1e-9\n0\n0\n0\n0\n0\n4\n"}},
       "old.dmp"},
      {"text dump of one species",
       make_deck(),
       "Dump: file old.dmp holds 2 species (twins included); this run has 4\n",
       {{"old.dmp", "1e-9\n0\n0\n0\n0\n0\n2\n0\n0\n0\n0\n16\n"}},
       "old.dmp"},
      {"profile file missing", profile_deck(),
       "txt file for neutral density and temperature profiles is missing!\n"},
      {"profile file empty", profile_deck(), kProfileBad, {{"D.txt", ""}}},
      {"profile file truncated",
       profile_deck(),
       kProfileBad,
       {{"D.txt", "3\n0.0 1e19 0.03\n0.01 5e18"}}},
      {"profile file garbage", profile_deck(), kProfileBad, {{"D.txt", garbage}}},
      {"profile file with nan",
       profile_deck(),
       "The neutral profile D.txt, point 2: density is not a finite number\n",
       {{"D.txt", "1\n0.0 1e19 0.03\n0.04 nan 0.03\n"}}},
      {"time table missing", timed_deck(), "The file for cross-field heat flux is missing!\n"},
      {"time table empty", timed_deck(), kTableBad, {{"D.src", ""}}},
      {"time table truncated", timed_deck(), kTableBad, {{"D.src", "3\n1e-9 2.0\n5e-9"}}},
      {"time table garbage", timed_deck(), kTableBad, {{"D.src", garbage}}},
      {"time table with inf",
       timed_deck(),
       "The source time table D.src, row 1: factor is not a finite number\n",
       {{"D.src", "1\n1e-9 inf\n"}}},
      {"potential file missing", make_deck({{6, "2 0.0 0.0"}}), "The file potential is missing!\n"},
      {"potential file empty",
       make_deck({{6, "2 0.0 0.0"}}),
       std::string(kPotBad) + "1\n",
       {{"D.pot", ""}}},
      {"potential file truncated",
       make_deck({{6, "2 0.0 0.0"}}),
       std::string(kPotBad) + "4\n",
       {{"D.pot", "0\n1\n2\n"}}},
      {"potential file garbage",
       make_deck({{6, "2 0.0 0.0"}}),
       std::string(kPotBad) + "2\n",
       {{"D.pot", garbage}}},
      {"potential file with nan",
       make_deck({{6, "2 0.0 0.0"}}),
       "The potential file D.pot, number 3: potential is not a finite number\n",
       {{"D.pot", "0\n1\nnan\n"}}},
  };
}

// One gas (hydrogen, uniform) with its ion in species 2 and the given groups on top.
std::string gas_deck(std::map<int, std::string> groups) {
  // insert leaves a key that is already there alone, so a group 13 or 14 given by the caller wins
  // over these defaults. The row for a gas without mass relies on it: its own group 14 with mass 0
  // stays. Plain assignment here would wipe out the fault under test. The map is taken by value
  // because it is extended.
  groups.insert({13, "1 1 2 0 0 0"});
  groups.insert({14, "1e19 1.67e-27 0.03 0 0.0"});
  return make_deck(groups);
}

// The second class of refusals: integers written as reals, indices and selectors out of
// range, values without physical meaning, files that are not regular files or do not fit the
// deck, and a dump step that is not a step.
std::vector<BadInput> more_cases() {
  // Ends before the group number; each row appends it, with the gas or channel in brackets where
  // the message has one.
  const std::string g = "START: input deck D, group ";
  // Unlike its namesake in cases(), this one stops before the group number.
  const std::string sp = "START: input deck D, species 0 group ";
  const std::string whole = " must be a whole number\n";
  const std::string not_regular =
      " is not a regular file (a pipe, a device or a directory) "
      "and is not read\n";
  // The rows add the argument in quotes exactly as it was given, so "7.0" and "7x" must come back
  // unchanged.
  const std::string step = "The step of the given dump file, ";
  // The bound is nine digits. 2147483647 would still fit an int, yet it must be refused.
  const std::string step_range = ", must be a whole number from 1 to 999999999\n";
  // The sixth value of group 7 is 1 here; with the default 0 the given dump is read as text.
  const std::string dump_deck = make_deck({{7, "0 0 0 0 20 1 0"}});  // binary dumps
  std::string pot12;
  // The numbers 0 to 11, one per line: one more than the 11 nodes of the default grid.
  for (int j = 0; j < 12; j++) pot12 += std::to_string(j) + "\n";
  // The last "11" line is cut off, leaving 0 to 10, exactly as many numbers as the grid has nodes.
  const std::string pot11 = pot12.substr(0, pot12.rfind("11\n"));
  // a text dump of the default deck (4 species, no particles) with the given node count
  auto text_dump = [](int nodes, const std::string& particles = "0\n0\n0\n0\n") {
    // The seventh number is the species count with twins, 4 for the two species of the default
    // deck. `particles` starts with one particle count per species, followed by the values of the
    // particles, position first: "0 1 0 0 -0.5 0 0 0" puts one particle of species 1 at -0.5
    // cells.
    std::string d = "1e-9\n0\n0\n0\n0\n0\n4\n0\n0\n0\n0\n" + particles;
    // The node count and the potentials come last. The particle rows pass 10, matching the deck's
    // 10 cells, so that the refusal they expect is about the particle and not about the grid.
    d += std::to_string(nodes) + "\n";
    for (int j = 0; j < nodes; j++) d += "0\n";
    return d;
  };
  // A replaced group may span several lines: in group 9 the third value is the number of
  // distribution windows, and their lines follow in the same string after a line break. Indices
  // are checked against this deck's two species, so 3, the first twin, is already out of range for
  // the electrons of the gas.
  return {
      // integers written as reals: the rest would shift into the next field
      {"current source switch written as a real", make_deck({{4, "0.0 0.0 0.0 0.0 0.0 0.0 I"}}),
       g + "4: dcramped" + whole},
      {"wall mode written as a real", make_deck({{2, "0.0 0.0 16 0 1000 0.0 2.5"}}),
       g + "2: reflux" + whole},
      {"anisotropy switch written as a real", make_deck({{8, "0 0 0 0.0 0.0 0.005"}}),
       g + "8: T_diag" + whole},
      {"stop interval written as a real", make_deck({{9, "10.0 1.0 0"}}), g + "9: stopfl" + whole},
      {"source kind written as a real", make_deck({{10, "1.0 1e20 0.001 0.0 0.0 0 0.0 0.0"}}),
       g + "10: sourcD" + whole},
      {"Coulomb interval written as a real", make_deck({{12, "1 1e16 1.0 1.5"}}),
       g + "12: cc_step" + whole},
      {"restart mode as the last field written as a real", make_deck({{7, "0 0 0 0 20 0 0.0"}}),
       g + "7: origres" + whole},
      {"profile kind of an unused gas written as a real", make_deck({{15, "0.0 0.0 0.0 0.0 0.0"}}),
       g + "15 (gas 2): n_neut_L" + whole},
      {"exponent in an integer", make_deck({{3, "10 4e3"}}), g + "3: HISTMAX" + whole},
      {"heating switch of a species written as a real",
       with_electrons({{1, "-1.6022e-19 9.109e-31 1 1 0.0"}}), sp + "1: ht_sp" + whole},
      {"wall mode of a species written as a real", with_electrons({{4, "0.0 0.0 0.0 0.0 0.0 2.0"}}),
       sp + "4: i_t" + whole},
      {"energy bins written as a real", with_electrons({{7, "10.5 0.0 10.0 10 -1e6 1e6 0 0 0 0"}}),
       sp + "7: ebins" + whole},
      {"yield model written as a real", with_electrons({{8, "0 0 0.0 0.0 0.0 0.0 0.0"}}),
       sp + "8 (channel 0): sectype" + whole},
      {"profile interval count written as a real",
       profile_deck(),
       kProfileBad,
       {{"D.txt", "1.0\n0.0 1e19 0.03\n0.04 1e19 0.03\n"}}},
      {"time table row count written as a real",
       timed_deck(),
       kTableBad,
       {{"D.src", "1.5\n1e-9 2.0\n"}}},

      // indices, selectors and kinds out of range
      {"electrons of a negative species", gas_deck({{13, "1 -1 2 0 0 0"}}),
       g + "13: ecollisional = -1 is outside 0 to 2\n"},
      {"electrons of the twin species", gas_deck({{13, "1 3 2 0 0 0"}}),
       g + "13: ecollisional = 3 is outside 0 to 2\n"},
      {"electrons beyond every species", gas_deck({{13, "1 9 2 0 0 0"}}),
       g + "13: ecollisional = 9 is outside 0 to 2\n"},
      {"gas profile kind that does not exist", gas_deck({{14, "1e19 1.67e-27 0.03 4 0.0"}}),
       g + "14 (gas 1): n_neut_L = 4 is outside 0 to 3\n"},
      {"negative gas profile kind", gas_deck({{14, "1e19 1.67e-27 0.03 -1 0.0"}}),
       g + "14 (gas 1): n_neut_L = -1 is outside 0 to 3\n"},
      {"gas without mass", gas_deck({{14, "1e19 0.0 0.03 0 0.0"}}),
       g + "14 (gas 1): mn = 0 must be positive\n"},
      {"negative elastic selector", gas_deck({{17, "-1 0.0 0.0 0.0 0.0"}}),
       g + "17 (gas 1 elastic): Hyd = -1 can not be negative\n"},
      {"negative excitation selector", gas_deck({{18, "-2 0.0 0.0 0.0 0.0"}}),
       g + "18 (gas 1 excitation): Hydex = -2 can not be negative\n"},
      {"negative ionization selector", gas_deck({{19, "-1 0 0.0 0.0 0.0 0.0"}}),
       g + "19 (gas 1 ionization): Hydion = -1 can not be negative\n"},
      {"negative ion selector", gas_deck({{26, "-3 0.0 0.0 0.0 0.0"}}),
       g + "26 (gas 1 ion 1): HH = -3 can not be negative\n"},
      {"window beyond the right wall", make_deck({{9, "0 1.0 1\n0.005 0.02"}}),
       "START: distribution-function window 1 (0.005 to 0.02 m) lies outside the system (0 to "
       "0.01 m)\n"},
      {"window before the left wall", make_deck({{9, "0 1.0 2\n-0.001 0.004\n0.004 0.006"}}),
       "START: distribution-function window 1 (-0.001 to 0.004 m) lies outside the system (0 "
       "to 0.01 m)\n"},
      {"more species blocks than nsp", make_deck({}, two_species() + species_block()),
       "START: input deck D holds more species blocks than nsp = 2\n"},

      // values without physical meaning
      {"elastic plateau ending at 1 eV", gas_deck({{17, "0 1e-19 0.0 0.5 1.0"}}),
       g + "17 (gas 1 elastic): elsengy2 = 1 must be above 1 eV (the cross section falls as "
           "ln E / E from it)\n"},
      {"ionization plateau ending below 1 eV", gas_deck({{19, "0 0 1e-20 0.1 0.2 0.5"}}),
       g + "19 (gas 1 ionization): ionengy2 = 0.5 must be above 1 eV (the cross section falls "
           "as ln E / E from it)\n"},
      {"negative excitation cross section", gas_deck({{18, "0 -1e-20 1.0 2.0 3.0"}}),
       g + "18 (gas 1 excitation): sextmax can not be negative\n"},
      {"negative Coulomb-logarithm density", make_deck({{12, "1 -1e16 1.0 1"}}),
       g + "12: n_av = -1.00000003e+16 must be positive\n"},
      {"Coulomb collisions of an uncharged species",
       make_deck({{12, "2 1e16 1.0 1"}}, species_block({{5, "0.0 10.0 10.0 0.0 0.0"}}) +
                                             species_block({{1, "0.0 1.6726e-27 1 1 0"}}, true)),
       "START: species 1 has no charge and can not take part in the Coulomb collisions (ccc = "
       "2)\n"},

      // a movie whose windows never recur
      {"movie with mvstep 0", make_deck({{8, "1 0 0 0 0.0 0.005"}}),
       g + "8: mvstep = 0 must be at least 1 (steps from frame to frame)\n"},
      {"movie with a negative mvstep", make_deck({{8, "3 -5 0 0 0.0 0.005"}}),
       g + "8: mvstep = -5 must be at least 1 (steps from frame to frame)\n"},

      // files that are not regular files
      {"deck that is a directory", "", "The input file D" + not_regular, {}, "", "rm D && mkdir D"},
      {"deck that is a pipe", "", "The input file D" + not_regular, {}, "", "rm D && mkfifo D"},
      {"dump that is a device",
       make_deck(),
       "The input file /dev/zero" + not_regular,
       {},
       "/dev/zero"},
      {"dump that is a pipe",
       dump_deck,
       "The input file old.dmp" + not_regular,
       {},
       "old.dmp",
       "mkfifo old.dmp"},
      {"profile that is a pipe",
       profile_deck(),
       "The input file D.txt" + not_regular,
       {},
       "",
       "mkfifo D.txt"},
      {"potential file that is a device",
       make_deck({{6, "2 0.0 0.0"}}),
       "The input file D.pot" + not_regular,
       {},
       "",
       "ln -s /dev/urandom D.pot"},
      {"time table that is a directory",
       timed_deck(),
       "The input file D.src" + not_regular,
       {},
       "",
       "mkdir D.src"},
      {"dump behind a symbolic-link loop",
       dump_deck,
       "START: the dump file loop.dmp cannot be reached: Too many levels of symbolic links\n",
       {},
       "loop.dmp",
       "ln -s loop.dmp loop.dmp"},

      // files that do not fit the deck
      {"potential file of a larger grid",
       make_deck({{6, "2 0.0 0.0"}}),
       "The potential file D.pot holds more than the 11 numbers of this grid\n",
       {{"D.pot", pot12}}},
      {"potential file with text after its values",
       make_deck({{6, "2 0.0 0.0"}}),
       "The potential file D.pot holds more than the 11 numbers of this grid\n",
       {{"D.pot", pot11 + "11\nend of the potential\n"}}},
      {"text dump of a smaller grid",
       make_deck(),
       "Dump: file old.dmp holds the potential of 5 nodes, made for another grid; this run has "
       "10 cells\n",
       {{"old.dmp", text_dump(5)}},
       "old.dmp"},
      {"text dump of a larger grid",
       make_deck(),
       "Dump: file old.dmp holds the potential of 20 nodes, made for another grid; this run "
       "has 10 cells\n",
       {{"old.dmp", text_dump(20)}},
       "old.dmp"},
      {"text dump with a particle beyond the right wall",
       make_deck(),
       "Dump: file old.dmp holds a particle outside the walls (species 0, particle 0 at 12.5 "
       "cells of 10)\n",
       {{"old.dmp", text_dump(10, "1\n0\n0\n0\n12.5\n0\n0\n0\n")}},
       "old.dmp"},
      {"text dump with a particle before the left wall",
       make_deck(),
       "Dump: file old.dmp holds a particle outside the walls (species 1, particle 0 at -0.5 "
       "cells of 10)\n",
       {{"old.dmp", text_dump(10, "0\n1\n0\n0\n-0.5\n0\n0\n0\n")}},
       "old.dmp"},

      // the step of the given dump
      {"dump step that is not a number",
       make_deck(),
       step + "\"abc\"" + step_range,
       {},
       "old.dmp abc"},
      {"negative dump step", make_deck(), step + "\"-3\"" + step_range, {}, "old.dmp -3"},
      {"dump step 0", make_deck(), step + "\"0\"" + step_range, {}, "old.dmp 0"},
      {"dump step with text after it", make_deck(), step + "\"7x\"" + step_range, {}, "old.dmp 7x"},
      {"dump step written as a real",
       make_deck(),
       step + "\"7.0\"" + step_range,
       {},
       "old.dmp 7.0"},
      {"dump step beyond the file numbers",
       make_deck(),
       step + "\"2147483647\"" + step_range,
       {},
       "old.dmp 2147483647"},
  };
}

// "D" standing alone (a word, or before ".txt", ".src", ".pot" or a comma) becomes the deck
// name.
std::string with_deck_name(const std::string& text, const std::string& deck) {
  std::string out;
  // Scans the original text and builds a new string, so a deck name that has been put in is not
  // searched again.
  for (size_t i = 0; i < text.size(); i++) {
    // The D must follow a space or start the text, and be followed by a space, a dot, a comma or
    // the end. "deck D, group 5" becomes "deck bad.inp, group 5", whereas the D in "Dump:",
    // "ADJUST" or "MAXLEN = D1" style words stays.
    const bool alone = text[i] == 'D' && (i == 0 || text[i - 1] == ' ') &&
                       (i + 1 == text.size() || std::strchr(" .,", text[i + 1]));
    out += alone ? deck : std::string(1, text[i]);
  }
  return out;
}

// The regular files of the test directory with their contents.
std::map<std::string, std::string> contents(const std::string& dir) {
  std::map<std::string, std::string> out;
  // symlink_status looks at the entry itself and does not follow links. That matters for the rows
  // with pipes and links: opening a pipe without a writer would block the test, and reading
  // through a link to /dev/urandom would not end.
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.symlink_status().type() == std::filesystem::file_type::regular)
      out[e.path().filename().string()] = file_text(e.path().string());
  return out;
}

// Runs every case through the real binary: its one message at the end of standard output,
// status 1, and the directory as it was before (no file added, none changed).
class BadInputRun : public Cli {
 protected:
  // Returns void because the ASSERT macros leave the function with a plain return. A failed ASSERT
  // therefore skips the rest of the table, while a failed EXPECT lets the next rows run.
  void expect_refusals(const std::vector<BadInput>& table);
};

// Each row passes through the same steps: empty the directory, write the inputs, run the setup,
// record names and contents, run the program, then compare output and directory with the record.
// The record must be taken after the setup and before the run, or the setup's own files would look
// like leftovers of the program.
void BadInputRun::expect_refusals(const std::vector<BadInput>& table) {
  const std::string deck = "bad.inp";
  for (const BadInput& c : table) {
    // Adds the name of the row to each failure reported in this pass of the loop.
    SCOPED_TRACE(c.what);
    // Clears what the previous row left, including directories, pipes and links. The star stands
    // outside the quotes so that the shell expands it, and -f keeps the status at 0 when there is
    // nothing to remove.
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'/*").c_str()), 0);
    write(deck, c.deck);
    for (const auto& [name, text] : c.files) write(with_deck_name(name, deck), text);
    if (!c.setup.empty()) {
      const std::string cmd = "cd '" + dir + "' && " + with_deck_name(c.setup, deck);
      ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // Lists names of every kind of entry, so a new pipe or directory would show up too; contents()
    // below covers just the regular files.
    std::vector<std::string> before = files();
    const auto kept = contents(dir);
    Result r = run(deck + (c.args.empty() ? "" : " " + c.args));
    // A run killed by a signal does not pass as a refusal: it gives -1 from run() or a shell
    // status above 128.
    EXPECT_EQ(r.status, 1) << r.out;
    const std::string message = with_deck_name(c.message, deck);
    // Guards the next line: with shorter output the unsigned subtraction would wrap round and
    // substr would throw.
    ASSERT_GE(r.out.size(), message.size()) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - message.size()), message);
    // The tail comparison alone would also accept a message printed twice.
    EXPECT_EQ(count(r.out, message), 1u);
    // These two come from the shell redirection in run(), not from the program, and did not exist
    // when the list was taken. The list is sorted again because files() returns sorted names.
    for (const char* f : {"err.txt", "out.txt"}) before.push_back(f);
    std::sort(before.begin(), before.end());
    EXPECT_EQ(files(), before);
    // Equal names do not show that an input was left untouched, so the deck, dump and side files
    // are compared by content as well.
    for (const auto& [name, text] : kept) EXPECT_EQ(read(name), text) << name;
  }
}

// The fixture names its directory after the test, so the two tables work in separate directories.
TEST_F(BadInputRun, StopsWithItsMessageAndLeavesNoFile) { expect_refusals(cases()); }

TEST_F(BadInputRun, SecondPassStopsWithItsMessageAndLeavesTheDirectoryAsItWas) {
  expect_refusals(more_cases());
}

}  // namespace
}  // namespace tesmo::testing
