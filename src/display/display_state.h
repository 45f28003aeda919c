// The live display's state on the simulation side; the plotting toolkit keeps its own.
#pragma once

#include <string>
#include <vector>

namespace tesmo {

struct DisplayRecord {
  int dwindow = 0;       // 1 = live display [flag]
  float vxscale = 0;     // velocity scale of the phase-space plots [m/s]
  struct DisplayState {  // the diagnostic windows' own strings
    // [4*nsp] titles of the per-species distribution windows; the windows keep them by
    // reference for the whole run [text]
    std::vector<std::string> titles;
  } display;
};

}  // namespace tesmo
