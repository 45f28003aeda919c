// Fuzz target: arbitrary bytes as an input deck with its species blocks, through reading,
// checks, derived parameters, allocation, loading and the first steps of the cycle.
#include "driver/ardun.h"
#include "driver/driver.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  using namespace tesmo;
  const std::string deck = fuzz::write_file("fuzz.inp", data, size);
  fuzz::refusals_expected([&] {
    auto s = std::make_unique<Sim>();
    s->limits.storage = fuzz::STORAGE_LIMIT;
    s->limits.particles = fuzz::PARTICLE_LIMIT;
    char* argv[] = {const_cast<char*>("tesmo1"), const_cast<char*>(deck.c_str())};
    prepare_run(*s, 2, argv);
    for (int step = 0; step < 3; step++)
      if (cycle_step(*s)) break;
  });
  return 0;
}
