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
