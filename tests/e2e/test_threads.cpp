// Every output file is the same, byte for byte, for every thread count: each golden deck (and
// the full-diagnostics bench deck) runs with 1, 2, 3 and 8 threads and leaves the same dumps,
// companions, data files, phase-space files and movie.
#include <cstdlib>
#include <filesystem>

#include "../continuation_cases.h"
#include "cli_fixture.h"

namespace tesmo::testing {
namespace {

namespace fs = std::filesystem;
using namespace continuation;

std::vector<Case> thread_cases() {
  std::vector<Case> out = golden_cases();
  out.push_back({"bench_full", text_of(fs::path(TESMO_SOURCE_DIR) / "bench/bench_full.inp")});
  // the decks of 2 10^5 particles a species keep 5 10^4: seven chunks, shared by the threads
  for (Case& c : out)
    if (c.name.rfind("bench", 0) == 0 || c.name == "full_short_windows") c.fewer = 4;
  return out;
}

class Threads : public Cli, public ::testing::WithParamInterface<Case> {
 protected:
  // The files a run of the case with `threads` threads leaves in its own directory, but its
  // standard output (which holds wall-clock times).
  std::map<std::string, std::string> run_with(const Case& c, int threads) {
    const std::string sub = "t" + std::to_string(threads);
    fs::create_directories(dir + "/" + sub);
    const std::string d = dir;
    dir = d + "/" + sub;
    write("D", with_run(c, c.steps, 3));
    for (const auto& [suffix, text] : c.files) write("D" + suffix, text);
    setenv("OMP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    const Result r = run("D");
    unsetenv("OMP_NUM_THREADS");
    EXPECT_EQ(r.status, 0) << r.out;
    std::map<std::string, std::string> left;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename() != "out.txt" && e.path().filename() != "err.txt")
        left[e.path().filename().string()] = file_text(e.path().string());
    dir = d;
    return left;
  }
};

std::string test_name(const ::testing::TestParamInfo<Case>& info) {
  std::string out;
  for (char c : info.param.name) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return out;
}

TEST_P(Threads, SameFilesForEveryThreadCount) {
  const Case& c = GetParam();
  const std::map<std::string, std::string> one = run_with(c, 1);
  ASSERT_GT(one.size(), 2u);  // the deck and at least a dump and a data file
  for (int threads : {2, 3, 8}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    const std::map<std::string, std::string> other = run_with(c, threads);
    ASSERT_EQ(other.size(), one.size());
    for (const auto& [name, text] : one) {
      ASSERT_TRUE(other.count(name)) << name << " missing";
      EXPECT_TRUE(other.at(name) == text) << name << " differs";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(GoldenDeck, Threads, ::testing::ValuesIn(thread_cases()), test_name);

}  // namespace
}  // namespace tesmo::testing
