// No item of the companion state file is there for nothing: for each one, a run continued from
// a dump whose companion is read without that item differs from the run that never stopped, on
// at least one of the continuation decks: a dump written at once after the restore is not the
// dump continued from, or the files at the end differ, or the continuation is refused. (That
// the items are enough is shown by the continuation tests of `make test`: with all of them the
// two runs end alike.) Run A takes N steps; run B is run A cut after its dump at N/2, as a job
// at its wall-time limit, and is continued for N/2 steps. It takes some minutes, so it is not
// part of `make test`: `make state-items` runs it, and prints which deck needs which item.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "../continuation_cases.h"
#include "driver/ardun.h"
#include "driver/driver.h"
#include "output/output.h"
#include "output/state_items.h"

namespace tesmo::testing {
namespace {

namespace fs = std::filesystem;
using namespace continuation;

// Collects the names of the items, in the order of the file.
struct Names {
  static constexpr bool reading = true;  // lets the list shape the movie's sums it names
  std::vector<std::string> names;
  void add(const char* n) {
    if (names.empty() || names.back() != n) names.push_back(n);
  }
  template <class T>
  void whole(const char* n, T&, long, long) {
    add(n);
  }
  void flag(const char* n, bool&) { add(n); }
  template <class T>
  void real(const char* n, T&, Bounds) {
    add(n);
  }
  void words(const char* n, std::uint32_t*, std::size_t) { add(n); }
  void fixed(const char* n, float*, std::size_t, Bounds) { add(n); }
  template <class C>
  void array(const char* n, C&, Bounds) {
    add(n);
  }
  template <class C>
  void shaped(const char* n, C&, std::initializer_list<std::size_t>, Bounds) {
    add(n);
  }
  void particles() {
    add("particles");
    add("c_omt");
  }
};

std::vector<std::string> item_names() {
  auto s = std::make_unique<Sim>();
  s->movie.first = false;
  Carry c;
  Names v;
  state_items(*s, c, v);
  return v.names;
}

std::map<std::string, std::string> files_in(const fs::path& d) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(d))
    if (e.path().filename() != "D") out[e.path().filename().string()] = text_of(e.path());
  return out;
}

class StateItems : public ::testing::Test {
 protected:
  fs::path root;
  void SetUp() override {
    root = fs::path(::testing::TempDir()) / "tesmo_state_items";
    fs::remove_all(root);
    fs::create_directories(root);
  }
  // One run in process: the deck D of directory d, continued from `dump` when given; false
  // when the run was refused.
  bool run_in(const fs::path& d, const std::string& dump, const std::string& left_out = "") {
    std::string deck = (d / "D").string(), from = dump.empty() ? "" : (d / dump).string();
    char* argv[] = {const_cast<char*>("tesmo1"), deck.data(), from.data()};
    auto s = std::make_unique<Sim>();
    s->state_left_out = left_out;
    try {
      return run(*s, dump.empty() ? 2 : 3, argv) == 0;
    } catch (const Fatal& f) {
      if (left_out.empty()) ADD_FAILURE() << f.what();
      return false;
    }
  }
  void put(const fs::path& d, const Case& c, int last) {
    fs::create_directories(d);
    std::ofstream(d / "D") << with_run(c, last, 3);
    for (const auto& [suffix, text] : c.files) std::ofstream(d / ("D" + suffix)) << text;
  }
  // Run A's first N/2 steps, cut after the dump at N/2.
  void cut_run(const fs::path& d, int steps) {
    std::string deck = (d / "D").string();
    char* argv[] = {const_cast<char*>("tesmo1"), deck.data()};
    auto s = std::make_unique<Sim>();
    prepare_run(*s, 2, argv);
    while (s->tstep < steps) ASSERT_FALSE(cycle_step(*s));
  }
  // The continued run's dump written before its first step: the dump it continued from, when
  // the restore took every item that the dump holds.
  std::string dump_at_once(const fs::path& d, const std::string& left_out) {
    std::string deck = (d / "D").string(), from = (d / "D-000000.dmp").string();
    char* argv[] = {const_cast<char*>("tesmo1"), deck.data(), from.data()};
    auto s = std::make_unique<Sim>();
    s->state_left_out = left_out;
    try {
      prepare_run(*s, 3, argv);
    } catch (const Fatal&) {
      return "refused";
    }
    Dump(*s, (d / "again.dmp").string());
    const std::string bytes = text_of(d / "again.dmp");
    fs::remove(d / "again.dmp");
    fs::remove(d / "again.dmp.state");
    return bytes;
  }
};

TEST_F(StateItems, EveryItemIsNeededByOneDeckAtLeast) {
  // the decks with full diagnostics first: most items are theirs
  std::vector<Case> cases = golden_cases();
  for (const Case& c : carried_cases()) cases.push_back(c);
  // the stop test every 5 steps finds the count settled at step 10 and ends the run at 26:
  // the end it set, its count and the full diagnostics it switched on go across the dump
  cases.push_back(
      {"stop criterion settled before the dump", periodic_plasma_deck(200, {{9, "5 1.0 0"}})});
  std::stable_partition(cases.begin(), cases.end(), [](const Case& c) {
    return c.slow == 1 || c.name.find("full") != std::string::npos;
  });
  std::map<std::string, std::string> shown_by;  // item -> the case that needs it
  std::set<std::string> open;
  for (const std::string& n : item_names()) open.insert(n);
  for (size_t k = 0; k < cases.size() && !open.empty(); k++) {
    const Case& c = cases[k];
    if (std::getenv("ONLY") && c.name != std::getenv("ONLY")) continue;
    const fs::path a = root / ("a" + std::to_string(k)), b = root / ("b" + std::to_string(k));
    put(a, c, c.steps);
    put(b, c, c.steps);
    ASSERT_TRUE(run_in(a, ""));
    cut_run(b, c.steps / 2);
    put(b, c, c.steps / 2);  // the continued part takes N/2 steps
    const std::map<std::string, std::string> want = files_in(a);
    const std::string dumped = text_of(b / "D-000000.dmp");
    // with every item, the continued run is the uninterrupted one
    {
      const fs::path w = root / "w";
      fs::remove_all(w);
      fs::copy(b, w, fs::copy_options::recursive);
      EXPECT_EQ(dump_at_once(w, ""), dumped) << c.name;
      ASSERT_TRUE(run_in(w, "D-000000.dmp"));
      const std::map<std::string, std::string> got = files_in(w);
      for (const auto& [n, text] : want)
        EXPECT_TRUE(got.count(n) && got.at(n) == text) << c.name << ": " << n;
      ASSERT_EQ(got.size(), want.size()) << c.name;
    }
    for (auto it = open.begin(); it != open.end();) {
      const fs::path w = root / "w";
      fs::remove_all(w);
      fs::copy(b, w, fs::copy_options::recursive);
      std::fprintf(stderr, "%s: %s\n", c.name.c_str(), it->c_str());
      if (dump_at_once(w, *it) != dumped || !run_in(w, "D-000000.dmp", *it) ||
          files_in(w) != want) {
        shown_by[*it] = c.name;
        it = open.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (const auto& [item, name] : shown_by)
    std::fprintf(stderr, "%-22s %s\n", item.c_str(), name.c_str());
  EXPECT_TRUE(open.empty()) << [&] {
    std::string s;
    for (const std::string& n : open) s += " " + n;
    return "items no deck needs:" + s;
  }();
}

}  // namespace
}  // namespace tesmo::testing
