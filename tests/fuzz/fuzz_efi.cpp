// Fuzz target: arbitrary bytes as the multi-step ionization table, read and checked.
#include <cstdlib>

#include "collisions/collisions.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  using namespace tesmo;
  const std::string path = fuzz::write_file("efi_rc.txt", data, size);
  fuzz::refusals_expected([&] {
    const EffIonData d = read_efi(path, 2.0f);
    // what was accepted has the announced shape
    if (d.dens.size() != static_cast<size_t>(d.cols) || d.seff.size() != d.dens.size())
      std::abort();
  });
  return 0;
}
