// Fuzz target: arbitrary bytes as the gas table file beside a deck; its sections, shipped sets
// (a directory of the fuzzer holds one) and tables are read.
#include "fuzz_common.h"
#include "input/gasset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  using namespace tesmo;
  static const bool ready = [] {  // a shipped set "tiny" and a table beside the gas file
    const std::string d = fuzz::workdir();
    if (std::system(("mkdir -p " + d + "/atdata/tiny").c_str()) != 0) std::abort();
    const std::uint8_t table[] = "0 1e-20\n100 2e-20\n";
    fuzz::write_file("sigma.txt", table, sizeof table - 1);
    fuzz::write_file("atdata/tiny/sigma.txt", table, sizeof table - 1);
    const std::uint8_t set[] = "mass 4\nelastic sigma.txt\nexcitation 10 sigma.txt\n";
    fuzz::write_file("atdata/tiny/set.gas", set, sizeof set - 1);
    return true;
  }();
  (void)ready;
  const std::string path = fuzz::write_file("run.inp.gas", data, size);
  fuzz::refusals_expected([&] { read_gas_file(path, fuzz::workdir() + "/atdata/"); });
  return 0;
}
