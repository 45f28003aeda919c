// Fuzz target: arbitrary bytes as a text dump.
#include "fuzz_dump.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  tesmo::fuzz::restore_bytes(data, size, 0);
  return 0;
}
