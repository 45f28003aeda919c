// Times the dump and the restore of the state a deck loads, in both forms, with and without the
// dump's companion state file:
//   bench_dump DECK
// The deck's run is started (no step is taken) and its particles are written and read back.
#include <chrono>
#include <cstdio>

#include "driver/ardun.h"
#include "driver/driver.h"
#include "output/output.h"

namespace {

template <class F>
double seconds(F&& body) {
  const auto t0 = std::chrono::steady_clock::now();
  body();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DECK\n", argv[0]);
    return 1;
  }
  tesmo::Sim s;
  try {
    char* args[] = {argv[0], argv[1]};
    tesmo::prepare_run(s, 2, args);
    long particles = 0;
    for (int n : s.np) particles += n;
    const std::string name = std::string(argv[1]) + ".timing.dmp";
    for (int form : {1, 0}) {
      s.origdmp = form;
      // the dump with its companion, and the companion alone (its dump's checksum is known)
      const double pair = seconds([&] { tesmo::Dump(s, name); });
      const double state = seconds([&] { tesmo::write_state(s, name, 0, 0, 0, 0); });
      tesmo::Dump(s, name);  // a companion that belongs to the dump again
      const double alone = seconds([&] { tesmo::Restore(s, name); });
      const double exact = seconds([&] {
        if (!tesmo::continue_exactly(s, name)) std::printf("the companion was not taken\n");
      });
      std::printf(
          "\n%s dump of %ld particles: written in %.3f s (%.3f s without its companion), "
          "restored in %.3f s from the dump alone, %.3f s with its companion\n",
          form ? "binary" : "text", particles, pair, pair - state, alone, exact);
    }
    std::remove(name.c_str());
    std::remove(tesmo::state_name(name).c_str());
  } catch (const tesmo::Fatal& f) {
    std::printf("%s\n", f.what());
    return 1;
  }
  return 0;
}
