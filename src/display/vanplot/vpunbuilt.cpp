// NOT YET IMPLEMENTED: the event loop, the painting of the plot windows and their PostScript
// prints come with the display's next pieces. Until then a displayed run creates its windows
// and then ends with a message at its first step, instead of running without control.
#include <cstdio>

#include "display/vanplot/vpdefs.h"

namespace vanplot {

namespace {
[[noreturn]] void unbuilt(const char* what) {
  std::printf("Vanplot: %s is not available in this build yet\n", what);
  throw VpExit{1};
}
}  // namespace

void VpEvent() { unbuilt("the event loop (Run, Stop, Step)"); }
void VpUpdate() { unbuilt("the event loop (Run, Stop, Step)"); }
void Paint_Window(WindowType) { unbuilt("painting a plot window"); }
void PostScriptOpenWindow() { unbuilt("printing a window to PostScript"); }

}  // namespace vanplot
