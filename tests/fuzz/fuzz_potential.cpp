// Fuzz target: arbitrary bytes as the potential file of a 16-cell system.
#include "driver/ardun.h"
#include "fields/fields.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  using namespace tesmo;
  const std::string path = fuzz::write_file("fuzz.pot", data, size);
  fuzz::refusals_expected([&] {
    auto s = std::make_unique<Sim>();
    s->nc = 16;
    s->ng = 17;
    s->phi.assign(17, 0.0f);
    s->dargv5 = path;
    rpot(*s);
  });
  return 0;
}
