// Times what the live display adds to a step:
//   bench_display DECK STEPS
// The deck is a run with the display on. It starts on a private Xvfb with every plot window
// iconified (unmapped, as a window manager does it) and the run flag up as after a press of
// "Run". The run then takes 2 STEPS steps with the display off and on in turn; turning the
// display off for a step leaves the same run without its windows, so the difference is the
// display's own cost. Then the hand-off alone (VpUpdate and VpEvent, all the toolkit does in
// a step), and last STEPS steps with every window open.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "../tests/xvfb.h"
#include "driver/ardun.h"
#include "driver/driver.h"
// Xlib last: its macros must not meet the other headers
#include "display/vanplot/vpdefs.h"

namespace vp = vanplot;

namespace {

template <class F>
double seconds_per_step(int steps, F&& step) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < steps; i++) step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / steps;
}

void settle() {
  XSync(vp::theDisplay, False);
  while (XPending(vp::theDisplay) > 0) vp::Process_One_Event();
}

void map_all(bool mapped) {
  for (vp::WindowType w = vp::theWindowList; w != nullptr; w = w->next)
    if (mapped)
      XMapWindow(vp::theDisplay, w->xwin);
    else
      XUnmapWindow(vp::theDisplay, w->xwin);
  settle();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s DECK STEPS\n", argv[0]);
    return 1;
  }
  const int steps = std::atoi(argv[2]);
  tesmo::testing::Xvfb server;
  if (server.display().empty()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  setenv("DISPLAY", server.display().c_str(), 1);
  try {
    tesmo::Sim s;
    char* args[] = {argv[0], argv[1]};
    tesmo::prepare_run(s, 2, args);
    int windows = 0;
    for (vp::WindowType w = vp::theWindowList; w != nullptr; w = w->next) windows++;
    map_all(false);
    vp::theRunFlag = 1;
    auto step = [&] { tesmo::cycle_step(s); };
    // the run changes as it goes on: steps with and without the display alternate, so that
    // both see the same run
    double t_batch = 0, t_iconic = 0;
    for (int i = 0; i < 2 * steps; i++) {
      s.dwindow = i % 2;
      (s.dwindow ? t_iconic : t_batch) += seconds_per_step(1, step);
    }
    t_batch /= steps;
    t_iconic /= steps;
    const double t_handoff = seconds_per_step(steps, [] {
      vp::VpUpdate();
      vp::VpEvent();
    });
    map_all(true);
    const double t_open = seconds_per_step(steps, step);

    std::printf("\nstep without the display: %.3f ms\n", 1e3 * t_batch);
    std::printf("step with the display, %d windows iconified: %.3f ms (%+.2f %%)\n", windows,
                1e3 * t_iconic, 100 * (t_iconic / t_batch - 1));
    std::printf(
        "display hand-off alone, windows iconified: %.1f us per step (%.2f %% of a step "
        "without the display)\n",
        1e6 * t_handoff, 100 * t_handoff / t_batch);
    std::printf("step with the display, %d windows open: %.3f ms (%+.1f %%)\n", windows,
                1e3 * t_open, 100 * (t_open / t_batch - 1));
    vp::VpClose();
  } catch (const tesmo::Fatal& f) {
    std::printf("%s\n", f.what());
    return 1;
  } catch (const vp::VpExit& e) {
    return e.status;
  }
  return 0;
}
