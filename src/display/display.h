// The live display of a run.
#pragma once

namespace tesmo {

struct Sim;

void InitWindows(Sim& s, int argc, char** argv);  // create the diagnostic windows
void VpEvent(Sim& s);   // handle pending display events
void VpUpdate(Sim& s);  // redraw the windows

}  // namespace tesmo
