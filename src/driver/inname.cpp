// The command line: help when it is wrong, the run counters and the atomic-data directory.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/ardun.h"
#include "driver/driver.h"

namespace tesmo {

namespace {

bool starts_with(const char* s, const char* prefix) {
  return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// The data directory is the running executable's own directory followed by "atdata/"; when
// the executable cannot be resolved, the invocation path less its last four characters.
std::string atdata_dir(const char* argv0) {
  std::string exe(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size());
  if (n > 0 && static_cast<size_t>(n) < exe.size()) {
    exe.resize(static_cast<size_t>(n));
    return exe.substr(0, exe.rfind('/') + 1) + "atdata/";
  }
  std::string path(argv0 ? argv0 : "");
  return (path.size() > 4 ? path.substr(0, path.size() - 4) : std::string()) + "atdata/";
}

// The step of the given dump: a whole decimal number from 1 on. Numbering from 0 (or from
// what atoi makes of "abc" or "-3") would write over the files of the run being continued;
// the bound keeps every later dump number inside the int range.
int dump_step(const char* arg) {
  constexpr long MAX_STEP = 999999999;
  const std::string a(arg);
  const bool digits =
      !a.empty() && a.size() <= 9 && a.find_first_not_of("0123456789") == std::string::npos;
  const long v = digits ? std::strtol(arg, nullptr, 10) : 0;
  if (v < 1 || v > MAX_STEP)
    throw Fatal("The step of the given dump file, \"" + a +
                "\", must be a whole number from 1 to " + std::to_string(MAX_STEP));
  return static_cast<int>(v);
}

}  // namespace

void innam(Sim& s, int iargc, char** pargv) {
  if (iargc < 2) usage(0, iargc, pargv, 0);
  if (starts_with(pargv[1], "tools") || starts_with(pargv[1], "-t")) {
    if (iargc == 2 || !(starts_with(pargv[2], "approx") || starts_with(pargv[2], "times")))
      usage(1, iargc, pargv, 0);
  }
  s.tstep = 0;
  s.hist_hi = 0;
  s.thist_hi = 0;
  s.start_step_for_dump = 0;
  s.vxscale = 1.0f;
  s.dargv3 = atdata_dir(pargv[0]);
  if (iargc == 4) s.start_step_for_dump = dump_step(pargv[3]);
}

}  // namespace tesmo
