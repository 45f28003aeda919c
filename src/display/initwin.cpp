// The diagnostic windows. NOT YET IMPLEMENTED: the live display arrives with the display work;
// until then a deck that asks for it is refused instead of running without an end.
#include "display/display.h"
#include "driver/ardun.h"

namespace tesmo {

void InitWindows(Sim&, int, char**) {
  throw Fatal("START: the live display (dwindow = 1) is not available in this build yet");
}
void VpEvent(Sim&) {}
void VpUpdate(Sim&) {}

}  // namespace tesmo
