// Per-step diagnostics.
#pragma once

namespace tesmo {

struct Sim;

void history(Sim& s);  // time histories, averages and spectra of one step

}  // namespace tesmo
