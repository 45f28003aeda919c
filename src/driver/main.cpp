// Entry of the tesmo1 executable: runs the program and turns its ways of ending into an exit
// status (0 for a normal end, 1 after a fatal message or a help text).
#include <cstdio>
#include <memory>
#include <new>

#include "driver/ardun.h"
#include "driver/driver.h"

int main(int argc, char** argv) {
  auto s = std::make_unique<tesmo::Sim>();
  try {
    return tesmo::run(*s, argc, argv);
  } catch (const tesmo::Exit& e) {
    std::fflush(stdout);
    return e.status;
  } catch (const tesmo::Fatal& f) {
    std::fputs(f.what(), stdout);
    if (f.newline) std::fputc('\n', stdout);
  } catch (const std::bad_alloc&) {
    std::puts("START: not enough memory for the arrays of this run");
  }
  std::fflush(stdout);
  return 1;
}
