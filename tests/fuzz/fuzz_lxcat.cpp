// Fuzz target: arbitrary bytes as an LXCat text file; the blocks of the target named by the
// first line (or "Ar") are read and turned into the electron processes of a set.
#include "collisions/collisions.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  using namespace tesmo;
  const std::string path = fuzz::write_file("set.lxcat", data, size);
  std::string target = "Ar";
  for (size_t i = 0; i < size && i < 16 && data[i] > ' ' && data[i] < 127; i++)
    target = (i == 0 ? "" : target) + static_cast<char>(data[i]);
  fuzz::refusals_expected([&] {
    TableSet set;
    lxcat_set(set, read_lxcat(path, target), "fuzz");
    for (const float E : set.elastic.S)
      if (!(E >= 0)) std::abort();  // the elastic part is never below 0
  });
  return 0;
}
