// A run continued from its dump and the dump's companion state file is the run that never
// stopped: run A takes N steps, run B takes N/2, dumps, and is continued for N/2 more, and the
// two leave the same files, byte for byte (dumps, companions, data files, phase-space files,
// the movie), for every golden deck and for each feature whose state is carried over.
#include <filesystem>
#include <fstream>

#include "../continuation_cases.h"
#include "cli_fixture.h"

namespace tesmo::testing {
namespace {

namespace fs = std::filesystem;
using namespace continuation;

class Continuation : public Cli, public ::testing::WithParamInterface<Case> {
 protected:
  // Writes the deck (named D, with its files) into the directory `sub` for a run of `last`.
  void put(const std::string& sub, const Case& c, int last, int form) {
    fs::create_directories(dir + "/" + sub);
    write(sub + "/D", with_run(c, last, form));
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

namespace tesmo::testing {
namespace {

// A companion that does not make the pair whole is passed over with one line that says why,
// and the run continues from the dump alone; one that is damaged is refused.
TEST_F(Cli, ACompanionThatIsNotThePairsIsPassedOverAndADamagedOneRefused) {
  write("run.inp", make_deck({{7, "0 0 0 0 10 1 0"}}));
  ASSERT_EQ(run("run.inp").status, 0);
  const std::string dump = read("run.inp.dmp"), state = read("run.inp.dmp.state");
  ASSERT_GT(state.size(), 100u);
  std::string version = state, other_dump = dump, flipped = state;
  version.replace(version.find("state 1\n"), 8, "state 2\n");
  other_dump[other_dump.size() - 1] ^= 1;  // the last potential, one bit off
  flipped[state.size() / 2] ^= 1;
  const struct {
    const char* what;
    std::string deck, dump, state;  // empty state: no companion
    int status;
    std::string said;
  } cases[] = {
      {"the pair", make_deck({{7, "0 0 0 0 10 1 0"}}), dump, state, 0, ""},
      {"no companion", make_deck({{7, "0 0 0 0 10 1 0"}}), dump, "", 0,
       "Restore: run.inp.dmp: it has no companion state file run.inp.dmp.state. The run "
       "continues from the dump, but not exactly"},
      {"another version", make_deck({{7, "0 0 0 0 10 1 0"}}), dump, version, 0,
       "its companion state file run.inp.dmp.state is of another version"},
      {"another deck", make_deck({{3, "10 32"}, {7, "0 0 0 0 10 1 0"}}), dump, state, 0,
       "its companion state file run.inp.dmp.state was written by a run of another deck"},
      // the electron elastic and excitation lines belong to the deck like every other line
      {"another elastic line", make_deck({{7, "0 0 0 0 10 1 0"}, {17, "1 0.0 0.0 0.0 0.0"}}), dump,
       state, 0, "its companion state file run.inp.dmp.state was written by a run of another deck"},
      {"another excitation line", make_deck({{7, "0 0 0 0 10 1 0"}, {24, "0 1e-20 0.0 0.0 0.0"}}),
       dump, state, 0,
       "its companion state file run.inp.dmp.state was written by a run of another deck"},
      // a run stopped between the two renames leaves a new dump beside the old companion
      {"another dump", make_deck({{7, "0 0 0 0 10 1 0"}}), other_dump, state, 0,
       "its companion state file run.inp.dmp.state belongs to another dump"},
      {"a flipped bit", make_deck({{7, "0 0 0 0 10 1 0"}}), dump, flipped, 1,
       "State: file run.inp.dmp.state is damaged: its checksum does not match its content"},
      {"cut short", make_deck({{7, "0 0 0 0 10 1 0"}}), dump, state.substr(0, state.size() - 9), 1,
       "State: file run.inp.dmp.state is damaged"},
      {"not a companion", make_deck({{7, "0 0 0 0 10 1 0"}}), dump, "t = 0\n", 1,
       "State: file run.inp.dmp.state is damaged: it is not a companion state file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write("run.inp", c.deck);
    write("run.inp.dmp", c.dump);
    std::filesystem::remove(dir + "/run.inp.dmp.state");
    if (!c.state.empty()) write("run.inp.dmp.state", c.state);
    const Result r = run("run.inp run.inp.dmp");
    EXPECT_EQ(r.status, c.status) << r.out;
    if (c.said.empty())
      EXPECT_EQ(r.out.find("Restore:"), std::string::npos) << r.out;
    else
      EXPECT_EQ(count(r.out, c.said), 1u) << r.out;
  }
}

// Continued exactly, a run takes the deck's last_step more steps and numbers its files after
// the first run's; without the companion, the third argument numbers them.
TEST_F(Cli, AnExactContinuationCountsOnAndNumbersAfterTheFirstRun) {
  write("run.inp", make_deck({{7, "0 0 5 5 10 3 0"}}));
  ASSERT_EQ(run("run.inp").status, 0);  // dumps 0 (step 5) and 1 (10), data files 0 to 1
  const Result r = run("run.inp run.inp-000001.dmp");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("dmp (2)"), std::string::npos) << r.out;  // step 15
  EXPECT_NE(r.out.find("dmp (3)"), std::string::npos) << r.out;  // step 20, the end
  for (const char* f : {"run.inp-000003.dmp", "run.inp-000003.dmp.state", "run.inp-000003-all.dat"})
    EXPECT_TRUE(std::filesystem::exists(dir + "/" + f)) << f;
  EXPECT_FALSE(std::filesystem::exists(dir + "/run.inp-000004-all.dat"));
  EXPECT_NE(read("run.inp-000003-all.dat").find("t(/dt) = 20\n"), std::string::npos);
}

}  // namespace
}  // namespace tesmo::testing
