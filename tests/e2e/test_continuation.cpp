// A run continued from its dump and the dump's companion state file is the run that never
// stopped: run A takes N steps, run B takes N/2, dumps, and is continued for N/2 more, and the
// two leave the same files, byte for byte (dumps, companions, data files, phase-space files,
// the movie), for every golden deck and for each feature whose state is carried over.
#include <filesystem>
#include <fstream>
#include <regex>

#include "cli_fixture.h"

namespace tesmo::testing {
namespace {

namespace fs = std::filesystem;

// The line of values that follows the first line starting with one of the labels.
size_t values_line(const std::vector<std::string>& lines,
                   std::initializer_list<const char*> labels) {
  for (size_t i = 0; i + 1 < lines.size(); i++)
    for (const char* l : labels)
      if (lines[i].rfind(l, 0) == 0) return i + 1;
  ADD_FAILURE() << "no line labelled " << *labels.begin();
  return 0;
}

std::vector<std::string> words(const std::string& line) {
  std::stringstream ss(line);
  std::vector<std::string> w;
  for (std::string x; ss >> x;) w.push_back(x);
  return w;
}

std::string joined(const std::vector<std::string>& w) {
  std::string out;
  for (const std::string& x : w) out += (out.empty() ? "" : " ") + x;
  return out;
}

// The deck with its output group (slow dwindow datstep dmpstep last_step origdmp origres) set
// for a run of `last` steps, and with `fewer` times fewer particles (nc2p scaled up).
std::string with_run(const std::string& deck, int datstep, int dmpstep, int last, int origdmp,
                     double fewer) {
  std::vector<std::string> lines;
  std::stringstream ss(deck);
  for (std::string l; std::getline(ss, l);) lines.push_back(l);
  const size_t g7 = values_line(lines, {"slow dwindow datstep", "group_7 labels"});
  std::vector<std::string> w = words(lines[g7]);
  w[2] = std::to_string(datstep);
  w[3] = std::to_string(dmpstep);
  w[4] = std::to_string(last);
  w[5] = std::to_string(origdmp);
  lines[g7] = joined(w);
  const size_t g1 = values_line(lines, {"nsp nc nc2p", "group_1 labels"});
  w = words(lines[g1]);
  char nc2p[32];
  std::snprintf(nc2p, sizeof nc2p, "%.9g", std::stod(w[2]) * fewer);
  w[2] = nc2p;
  lines[g1] = joined(w);
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

struct Case {
  std::string name;                               // what the case shows
  std::string deck;                               // its text
  std::map<std::string, std::string> files = {};  // input files beside it, by suffix
  int steps = 40;                                 // N
  int datstep = 10;  // a divisor of N/2: run B's final data file at N/2 is run A's
  double fewer = 1;  // fewer particles than the deck asks for
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Continuation : public Cli, public ::testing::WithParamInterface<Case> {
 protected:
  // Writes the deck (named D, with its files) into the directory `sub` for a run of `last`.
  void put(const std::string& sub, const Case& c, int last, int form) {
    fs::create_directories(dir + "/" + sub);
    write(sub + "/D", with_run(c.deck, c.datstep, c.steps / 2, last, form, c.fewer));
    for (const auto& [suffix, text] : c.files) write(sub + "/D" + suffix, text);
  }
  // Every file a run left in `sub`, by name (its deck, input files and outputs of the runs).
  std::map<std::string, std::string> left(const std::string& sub) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir + "/" + sub))
      if (e.path().filename() != "out.txt" && e.path().filename() != "err.txt")
        out[e.path().filename().string()] = file_text(e.path().string());
    return out;
  }
  // Runs A and B for one dump form and compares what they leave (but their decks).
  void compare(const Case& c, int form) {
    SCOPED_TRACE(c.name + (form & 1 ? ", binary dumps" : ", text dumps"));
    const std::string a = "a" + std::to_string(form), b = "b" + std::to_string(form);
    put(a, c, c.steps, form);
    put(b, c, c.steps / 2, form);
    Result ra = run_in(a, "D");
    ASSERT_EQ(ra.status, 0) << ra.out;
    Result rb = run_in(b, "D");
    ASSERT_EQ(rb.status, 0) << rb.out;
    const std::string dump = form == 3 ? "D-000000.dmp" : "D.dmp";
    ASSERT_TRUE(fs::exists(dir + "/" + b + "/" + dump + ".state"));
    Result rc = run_in(b, "D " + dump);
    ASSERT_EQ(rc.status, 0) << rc.out;
    EXPECT_EQ(rc.out.find("not exactly"), std::string::npos) << rc.out;
    std::map<std::string, std::string> fa = left(a), fb = left(b);
    fa.erase("D");
    fb.erase("D");
    std::vector<std::string> na, nb;
    for (const auto& [n, _] : fa) na.push_back(n);
    for (const auto& [n, _] : fb) nb.push_back(n);
    ASSERT_EQ(na, nb);
    for (const auto& [n, text] : fa) EXPECT_TRUE(text == fb[n]) << n << " differs";
  }
  Result run_in(const std::string& sub, const std::string& args) {
    const std::string d = dir;
    dir = d + "/" + sub;
    Result r = run(args);
    dir = d;
    return r;
  }
};

std::string golden_deck(const fs::path& path) { return file_text(path.string()); }

// The decks of the golden regression: those of the checksum cases and the two of the output
// files.
std::vector<Case> golden_cases() {
  std::vector<Case> out;
  const fs::path golden = fs::path(TESMO_SOURCE_DIR) / "tests/golden";
  std::vector<fs::path> cases;
  for (const auto& e : fs::directory_iterator(golden / "checksums"))
    if (e.path().extension() == ".case") cases.push_back(e.path());
  std::sort(cases.begin(), cases.end());
  for (const fs::path& p : cases) {
    std::stringstream ss(file_text(p.string()));
    for (std::string line; std::getline(ss, line);)
      if (line.rfind("deck: ", 0) == 0) {
        const fs::path deck = p.parent_path() / line.substr(6);
        // the bench decks hold 10^6 particles: a fiftieth of them shows the same
        const bool bench = deck.string().find("bench") != std::string::npos;
        out.push_back({p.stem().string(), golden_deck(deck), {}, 40, 10, bench ? 50.0 : 1.0});
      }
  }
  for (const char* d : {"fast/fast.inp", "full/full.inp"})
    out.push_back({d, golden_deck(golden / d)});
  return out;
}

// The features whose state only some decks carry across the dump.
std::vector<Case> carried_cases() {
  const std::string drive = "5.0 0.0 3.0 1e8 0.0";
  return {
      {"floating wall", periodic_plasma_deck(200, {{4, "0.50929582 0.0 0.0 0.0 0.0 0 V"}})},
      {"current source", periodic_plasma_deck(200, {{4, "0.50929582 0.0 0.0 1e-9 0.0 0 I"},
                                                    {5, "1e-3 0.0 5e-4 1e8 0.0"}})},
      {"ideal voltage source",
       periodic_plasma_deck(200, {{4, "0.50929582 0.0 0.0 1.0 0.0 0 V"}, {5, drive}})},
      {"series R-L-C",
       periodic_plasma_deck(200, {{4, "0.50929582 10.0 1e-6 1e-10 2e-12 0 V"}, {5, drive}})},
      // ions pushed every third step: the dump at step 20 falls inside a sub-cycle
      {"sub-cycled ions",
       make_deck({{6, "1 0.0 0.0"}},
                 species_block() + species_block({{1, "1.6022e-19 1.6726e-27 3 1 0"}}, true))},
      // the second source follows a table whose rows lie at steps 10, 20 and 50
      {"source time table",
       make_deck({{6, "1 0.0 0.0"}, {11, "1 1 1e20 0.002 0.0 0.0 0 0.0 0.0"}}),
       {{".src", "3\n1e-9 2.0\n2e-9 0.5\n5e-9 3.0\n"}}},
      // frames of 3 steps every 7: one window spans the dump
      {"movie", make_deck({{6, "1 0.0 0.0"}, {8, "3 7 0 0 0.0 0.005"}})},
      // the stop test every 15 steps: the periodic plasma keeps its count, so the test at
      // step 30 finds it settled and ends the run 16 steps later, with full diagnostics
      {"stop criterion", periodic_plasma_deck(200, {{9, "15 1.0 0"}})},
  };
}

// A test name of the case's name: its letters and digits.
std::string test_name(const ::testing::TestParamInfo<Case>& info) {
  std::string out;
  for (char c : info.param.name) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return out;
}

TEST_P(Continuation, ContinuesExactly) {
  for (int form : {3, 0}) compare(GetParam(), form);
}

INSTANTIATE_TEST_SUITE_P(GoldenDeck, Continuation, ::testing::ValuesIn(golden_cases()), test_name);
INSTANTIATE_TEST_SUITE_P(CarriedState, Continuation, ::testing::ValuesIn(carried_cases()),
                         test_name);

}  // namespace
}  // namespace tesmo::testing
