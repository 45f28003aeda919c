// Fuzz target: arbitrary bytes as a cross-section data file, read and resampled onto the fine
// and coarse grids of an electron table.
#include <vector>

#include "collisions/collisions.h"
#include "driver/ardun.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  using namespace tesmo;
  fuzz::write_file("eHel.txt", data, size);
  fuzz::refusals_expected([&] {
    auto s = std::make_unique<Sim>();
    s->dargv3 = fuzz::workdir() + "/";
    std::vector<float> fine(1000), coarse(4000);
    tcrossec(*s, fine.data(), "eHel.txt", 1000, 0.01f);
    tcrossec(*s, coarse.data(), "eHel.txt", 4000, 1.0f);
  });
  return 0;
}
