// The title banner and the two help texts of the command line.
#include <cstdio>

#include "base/fatal.h"
#include "driver/driver.h"

namespace tesmo {

// Nothing is flushed here, so the banner can sit in stdio's buffer until a later flush, such as
// the one in usage or main.
void display_title() {
  std::printf("\n");
  std::printf("Tesmo1: a bounded electrostatic one-dimensional PIC-MCC code\n");
  std::printf("Developed by a group of plasma physicists for plasmas between two walls,\n");
  std::printf(
      "based on an earlier bounded particle-in-cell code and changed later by its users.\n");
  std::printf("\nVersion: %s\n", "1.0.5");
  // These fragments build one output line and are fixed text, not derived from build flags, so
  // they must be edited by hand when a build choice changes.
  std::printf("Compiled with: Si(x) = exp(alpha Phi(x)) + Six use delta Phi");
  std::printf(", reflected particles as separate species");
  std::printf(", Vanplot");
  std::printf(", MT19937 random generator");
  std::printf(", gcc");
  std::printf("\n");
}

// Never returns: innam reads pargv[1] right after its iargc < 2 test and relies on that.
void usage(int tools, int argc, char** argv, int toolsHelp) {
  (void)argc;
  (void)toolsHelp;  // always 0: there is no help per tool
  // A bare command gives tools 0; "-t foo" gives 1.
  if (tools == 0) {
    std::printf("\nSyntax:\n");
    std::printf("\t%s <input file> [dumpfile] [step of given dump file]\n\n", argv[0]);
  } else {
    std::printf("\nUsage for tools inside program.\n");
    std::printf(
        "Tools in Tesmo1 enable user to prepare data from Tesmo1 for further use or "
        "displaying.\n");
    std::printf("Possible tools are:\n");
    std::printf("  approx : calculate approximation of results in output files\n");
    std::printf(
        "  times  : show running times between DAT files (helps monitor speed of "
        "calculation)\n");
  }
  std::printf("\n");
  std::fflush(stdout);
  // Throwing unwinds the stack, so Sim's destructor still runs before main returns status 1.
  throw Exit{1};
}

}  // namespace tesmo
