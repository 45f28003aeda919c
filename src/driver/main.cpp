// Entry of the tesmo1 executable: runs the program and turns its ways of ending into an exit
// status (0 for a normal end, 1 after a fatal message or a help text, the display toolkit's
// own statuses).
#include <cstdio>
#include <memory>
#include <new>

#include "display/vanplot/vanplot.h"
#include "driver/ardun.h"
#include "driver/driver.h"

int main(int argc, char** argv) {
  try {
    return tesmo::storage_failures_are_fatal([&] {
      auto s = std::make_unique<tesmo::Sim>();
      return tesmo::run(*s, argc, argv);
    });
  } catch (const vanplot::VpExit& e) {  // the display toolkit's own ends
    std::fflush(stdout);
    return e.status;
  } catch (const tesmo::Exit& e) {
    std::fflush(stdout);
    return e.status;
  } catch (const tesmo::Fatal& f) {
    std::fputs(f.what(), stdout);
    if (f.newline) std::fputc('\n', stdout);
  }
  std::fflush(stdout);
  return 1;
}
