// Fuzz target: arbitrary bytes as the source time table, read on first use and interpolated
// at a spread of steps.
#include "driver/ardun.h"
#include "fuzz_common.h"
#include "sources/sources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  using namespace tesmo;
  const std::string path = fuzz::write_file("fuzz.src", data, size);
  fuzz::refusals_expected([&] {
    auto s = std::make_unique<Sim>();
    s->timed = 1;
    s->dt = 1e-10f;
    s->dshort = size % 2 ? 0.0f : 2.0f;
    s->dargv4 = path;
    for (int step : {1, 2, 10, 1000, 100000, 2000000000}) {
      s->tstep = step;
      volatile float f = t_src(*s, 0);
      (void)f;
      (void)t_src(*s, 1);
    }
  });
  return 0;
}
