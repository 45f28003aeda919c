// Bad decks and bad input files through the real binary: each stops with its one message on
// standard output and status 1, and leaves no file behind.
#include <cstring>

#include "cli_fixture.h"

namespace tesmo::testing {
namespace {

struct BadInput {
  const char* what;
  std::string deck;
  std::string message;  // the end of standard output, "D" standing for the deck name
  std::vector<std::pair<std::string, std::string>> files = {};  // further input files
  std::string args = "";                                        // after the deck name
};

std::string with_electrons(const std::map<int, std::string>& electron,
                           const std::map<int, std::string>& general = {}) {
  return make_deck(general, species_block(electron) + species_block({}, true));
}

// One gas whose density profile comes from the file D.txt.
std::string profile_deck() {
  return make_deck({{1, "2 40 1e6 1e-10 0.04 1e-4 1.0 0.0 0.0"},
                    {2, "0.0 0.0 16 0 10000 0.0 0"},
                    {13, "1 1 2 0 0 0"},
                    {14, "1e19 1.67e-27 0.03 3 0.01"}});
}

// A second source that follows the time table D.src.
std::string timed_deck() {
  return make_deck({{11, "1 1 1e20 0.002 0.0 0.0 0 0.0 0.0"}});
}

const char* kProfileBad =
    "The neutral profile D.txt must hold its interval count and then that many points plus one "
    "(position, density, temperature)\n";
const char* kTableBad =
    "The source time table D.src must hold a row count of at least 1 and as many rows of time "
    "and factor\n";
const char* kPotBad =
    "The potential file D.pot must hold 11 numbers; it ends or holds text at number ";

std::vector<BadInput> cases() {
  std::string full = make_deck();
  std::string garbage;
  for (int i = 0; i < 600; i++) garbage += static_cast<char>((i * 37 + 11) % 256);
  const std::string g1 = "START: input deck D, group 1: ";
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
      {"binary dump of another version", make_deck({{7, "0 0 0 0 20 1 0"}}),
       "Incompatible dump file version\a", {{"old.dmp", "1.11\n0.0"}}, "old.dmp"},
      {"binary dump cut short", make_deck({{7, "0 0 0 0 20 1 0"}}),
       "Dump: file old.dmp ends early: it is truncated\n", {{"old.dmp", "1.12"}},
       "old.dmp"},
      {"text dump cut short", make_deck(), "Dump: file old.dmp ends early: it is truncated\n",
       {{"old.dmp", "1e-9\n0\n0\n0\n0\n0\n4\n"}}, "old.dmp"},
      {"text dump of one species", make_deck(),
       "Dump: file old.dmp holds 2 species (twins included); this run has 4\n",
       {{"old.dmp", "1e-9\n0\n0\n0\n0\n0\n2\n0\n0\n0\n0\n16\n"}}, "old.dmp"},
      {"profile file missing", profile_deck(),
       "txt file for neutral density and temperature profiles is missing!\n"},
      {"profile file empty", profile_deck(), kProfileBad, {{"D.txt", ""}}},
      {"profile file truncated", profile_deck(), kProfileBad,
       {{"D.txt", "3\n0.0 1e19 0.03\n0.01 5e18"}}},
      {"profile file garbage", profile_deck(), kProfileBad, {{"D.txt", garbage}}},
      {"profile file with nan", profile_deck(),
       "The neutral profile D.txt, point 2: density is not a finite number\n",
       {{"D.txt", "1\n0.0 1e19 0.03\n0.04 nan 0.03\n"}}},
      {"time table missing", timed_deck(), "The file for cross-field heat flux is missing!\n"},
      {"time table empty", timed_deck(), kTableBad, {{"D.src", ""}}},
      {"time table truncated", timed_deck(), kTableBad, {{"D.src", "3\n1e-9 2.0\n5e-9"}}},
      {"time table garbage", timed_deck(), kTableBad, {{"D.src", garbage}}},
      {"time table with inf", timed_deck(),
       "The source time table D.src, row 1: factor is not a finite number\n",
       {{"D.src", "1\n1e-9 inf\n"}}},
      {"potential file missing", make_deck({{6, "2 0.0 0.0"}}),
       "The file potential is missing!\n"},
      {"potential file empty", make_deck({{6, "2 0.0 0.0"}}), std::string(kPotBad) + "1\n",
       {{"D.pot", ""}}},
      {"potential file truncated", make_deck({{6, "2 0.0 0.0"}}), std::string(kPotBad) + "4\n",
       {{"D.pot", "0\n1\n2\n"}}},
      {"potential file garbage", make_deck({{6, "2 0.0 0.0"}}), std::string(kPotBad) + "2\n",
       {{"D.pot", garbage}}},
      {"potential file with nan", make_deck({{6, "2 0.0 0.0"}}),
       "The potential file D.pot, number 3: potential is not a finite number\n",
       {{"D.pot", "0\n1\nnan\n"}}},
  };
}

// "D" standing alone (a word, or before ".txt", ".src", ".pot" or a comma) becomes the deck
// name.
std::string with_deck_name(const std::string& text, const std::string& deck) {
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    const bool alone = text[i] == 'D' && (i == 0 || text[i - 1] == ' ') &&
                       (i + 1 == text.size() || std::strchr(" .,", text[i + 1]));
    out += alone ? deck : std::string(1, text[i]);
  }
  return out;
}

TEST_F(Cli, BadInputStopsWithItsMessageAndLeavesNoFile) {
  const std::string deck = "bad.inp";
  for (const BadInput& c : cases()) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'/*").c_str()), 0);
    write(deck, c.deck);
    std::vector<std::string> inputs = {deck};
    for (const auto& [name, text] : c.files) {
      std::string n = with_deck_name(name, deck);
      write(n, text);
      inputs.push_back(n);
    }
    Result r = run(deck + (c.args.empty() ? "" : " " + c.args));
    EXPECT_EQ(r.status, 1) << r.out;
    const std::string message = with_deck_name(c.message, deck);
    ASSERT_GE(r.out.size(), message.size()) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - message.size()), message);
    EXPECT_EQ(count(r.out, message), 1u);
    inputs.push_back("err.txt");
    inputs.push_back("out.txt");
    std::sort(inputs.begin(), inputs.end());
    EXPECT_EQ(files(), inputs);
  }
}

}  // namespace
}  // namespace tesmo::testing
