// The live display of a run: its diagnostic windows over the simulation's arrays. The main
// cycle hands control to the plotting toolkit (display/vanplot/vanplot.h) between steps.
#pragma once

namespace tesmo {

struct Sim;

// Starts the plotting toolkit with the program's command line and creates every diagnostic
// window the run's switches allow, each as an icon over the live arrays.
void InitWindows(Sim& s, int argc, char** argv);

}  // namespace tesmo
