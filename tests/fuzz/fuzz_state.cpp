// Fuzz target: arbitrary bytes as the companion state file of a dump, read into a run of a
// small deck with full diagnostics, the movie and particles gyrating outside the right wall.
// The first byte chooses the form: 0 takes the rest as the items between a valid header and a
// valid checksum (so that the fuzzer reaches the items' checks), anything else takes the rest
// as the whole file.
#include <cstring>
#include <string>

#include "../deck_text.h"
#include "base/hash.h"
#include "driver/ardun.h"
#include "driver/driver.h"
#include "fuzz_common.h"
#include "output/output.h"

namespace {

using namespace tesmo;

// The deck of the run; the seeds in the corpus were written by a run of it.
std::string fuzz_deck() {
  return testing::make_deck({{1, "2 10 1e6 1e-10 0.01 1e-4 1.0 0.05 20"},
                             {7, "1 0 0 10 20 1 0"},
                             {8, "2 5 0 1 0.0 0.005"}});
}

struct Run {
  std::unique_ptr<Sim> sim = std::make_unique<Sim>();
  std::string dump, header;  // the dump beside the companion, the companion's valid header
};

Run& the_run() {
  static Run r = [] {
    Run run;
    const std::string text = fuzz_deck();
    const std::string deck = fuzz::write_file(
        "state.inp", reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    char* argv[] = {const_cast<char*>("tesmo1"), const_cast<char*>(deck.c_str())};
    prepare_run(*run.sim, 2, argv);
    for (int step = 0; step < 7; step++) cycle_step(*run.sim);
    run.dump = deck + ".dmp";
    Dump(*run.sim, run.dump);
    const std::string state = [&] {
      std::FILE* f = std::fopen(state_name(run.dump).c_str(), "rb");
      std::string b;
      char buf[4096];
      for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) b.append(buf, n);
      std::fclose(f);
      return b;
    }();
    run.header = state.substr(0, std::strlen("tesmo1 state 1\n") + 3 * sizeof(std::uint64_t));
    // TESMO_FUZZ_SEEDS=dir writes the valid companion in both forms there, as seeds
    if (const char* dir = std::getenv("TESMO_FUZZ_SEEDS")) {
      const std::string items =
          state.substr(run.header.size(), state.size() - run.header.size() - 12);
      std::FILE* a = std::fopen((std::string(dir) + "/items").c_str(), "wb");
      std::fputc(0, a);
      std::fwrite(items.data(), 1, items.size(), a);
      std::fclose(a);
      std::FILE* b = std::fopen((std::string(dir) + "/whole").c_str(), "wb");
      std::fputc(1, b);
      std::fwrite(state.data(), 1, state.size(), b);
      std::fclose(b);
    }
    return run;
  }();
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Run& run = the_run();
  std::string file;
  if (data[0] == 0) {
    file = run.header + std::string(reinterpret_cast<const char*>(data + 1), size - 1) + "end\n";
    Hash64 h;
    h.update(file.data(), file.size());
    const std::uint64_t sum = h.value();
    file.append(reinterpret_cast<const char*>(&sum), sizeof sum);
  } else {
    file.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  }
  fuzz::write_file("state.inp.dmp.state", reinterpret_cast<const std::uint8_t*>(file.data()),
                   file.size());
  fuzz::refusals_expected([&] {
    if (continue_exactly(*run.sim, run.dump)) reapply_state(*run.sim);
  });
  return 0;
}
