// Fuzz target: arbitrary bytes as a cross-section table of a table set (either form), read and
// resampled onto an electron table's fine and coarse grids.
#include "collisions/collisions.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  using namespace tesmo;
  const std::string path = fuzz::write_file("table.txt", data, size);
  fuzz::refusals_expected([&] {
    const CrossData d = read_table(path);
    float sum = 0;
    for (int n = 0; n < 4000; n++) sum += table_value(d, static_cast<float>(n) * 0.37f);
    if (!(sum >= 0)) std::abort();  // a table of non-negative cross sections stays so
  });
  return 0;
}
