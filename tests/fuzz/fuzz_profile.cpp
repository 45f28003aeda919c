// Fuzz target: arbitrary bytes as the neutral profile file of a one-gas deck whose profile
// kind is 3 (from the file), read and folded onto the grid at start-up.
#include "../deck_text.h"
#include "driver/ardun.h"
#include "driver/driver.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  using namespace tesmo;
  static const std::string deck = [] {
    // 40 cells of 1 mm; the profile's wall regions are 10 mm long
    std::string text = testing::make_deck({{1, "1 40 1e6 1e-10 0.04 1e-4 1.0 0.0 0.0"},
                                           {13, "1 1 1 0 0 0"},
                                           {14, "1e19 1.67e-27 0.03 3 0.01"}},
                                          testing::species_block());
    return fuzz::write_file("profile.inp", reinterpret_cast<const std::uint8_t*>(text.data()),
                            text.size());
  }();
  fuzz::write_file("profile.inp.txt", data, size);
  fuzz::refusals_expected([&] {
    auto s = std::make_unique<Sim>();
    s->storage_limit = fuzz::STORAGE_LIMIT;
    char* argv[] = {const_cast<char*>("tesmo1"), const_cast<char*>(deck.c_str())};
    start(*s, 2, argv);
  });
  return 0;
}
