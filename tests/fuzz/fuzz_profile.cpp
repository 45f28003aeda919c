// Fuzz target: arbitrary bytes as the neutral profile file of a one-gas deck whose profile
// kind is 3 (from the file), read and folded onto the grid at start-up.
#include <vector>

#include "../deck_text.h"
#include "driver/ardun.h"
#include "driver/driver.h"
#include "fuzz_common.h"
#include "input/input.h"
#include "output/filenames.h"
#include "particles/particles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  using namespace tesmo;
  static const std::string deck = [] {
    // 40 cells of 1 mm; the profile's wall regions are 10 mm long
    // protons only, the ions of the one gas; no electron collisions
    std::string text = testing::make_deck({{1, "1 40 1e6 1e-10 0.04 1e-4 1.0 0.0 0.0"},
                                           {13, "1 0 1 0 0 0"},
                                           {14, "1e19 1.67e-27 0.03 3 0.01"}},
                                          testing::species_block({}, true));
    return fuzz::write_file("profile.inp", reinterpret_cast<const std::uint8_t*>(text.data()),
                            text.size());
  }();
  fuzz::write_file("profile.inp.txt", data, size);
  fuzz::refusals_expected([&] {
    auto s = std::make_unique<Sim>();
    s->limits.storage = fuzz::STORAGE_LIMIT;
    s->limits.particles = fuzz::PARTICLE_LIMIT;
    // the start-up up to the neutral profiles, as the program runs it
    rgen(*s, deck);
    chker(*s);
    param(*s);
    alsp(*s);
    build_names(*s, deck);
    std::vector<int> initnp(s->nsp, 0);
    std::vector<float> fj0[2] = {std::vector<float>(s->nsp), std::vector<float>(s->nsp)};
    for (int isp = 0; isp < s->nsp; isp++) {
      species(*s, initnp, fj0, isp);
      specpar(*s, isp, fj0);
    }
    neutinp(*s);
    if (s->Nneut.size() != 1 || s->Nneut[0].size() != 41) std::abort();  // the profile is read
  });
  return 0;
}
