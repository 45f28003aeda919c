// The output files' state: what is written and how often, the names of every file the run
// reads or writes (built once at start-up; the printf fields are filled by the writers), and
// the movie's window and sums.
#pragma once

#include <string>

#include "base/arrays.h"

namespace tesmo {

struct OutputRecord {
  // ---- what is written, and when ----
  int datfile = 0;  // data-file kind: 1 full diagnostics, 2 wall energy fluxes, 3 other [selector]
  int datstep = 0;  // steps between data files [steps]
  int dmpstep = 0;  // steps between dumps, 0 = none [steps]
  int mflag = 0;    // movie: steps between two frames of a window, 0 = no movie [steps]
  int mvstep = 0;   // movie: steps between the starts of two frame windows [steps]
  // output-file mode: bit 1 binary dumps, bit 2 phase-space files; 3 numbered dumps,
  // phase-space and data files; 5 numbered data-block files [selector]
  int origdmp = 0;
  int origres = 0;              // read from the deck, no effect [selector]
  int start_step_for_dump = 0;  // step number of the given dump file, 0 = none [steps]

  // ---- file names (B is the deck's name as typed) ----
  std::string dargv;    // B[-%06d].dmp: the dump [file name]
  std::string dargv1;   // B[-%06d-%s].dat: the data-block files [file name]
  std::string dargv1a;  // B[-%06d-all].dat: the combined data file [file name]
  std::string dargv2;   // B: stem of the movie and the neutral-profile files [file name]
  std::string dargv3;   // the cross-section data directory, ending in atdata/ [directory]
  std::string dargv4;   // B.src: the second source's time table [file name]
  std::string dargv5;   // B.pot: the potential file [file name]
  std::string dargv6;   // B[-sp%02d-%06d]-ph_space.dat: phase space at a dump [file name]
  std::string dargv7;   // B[-sp%02d-all]-ph_space.dat: cumulative phase space [file name]

  struct MovieState {   // the movie file's window and its sums
    bool first = true;  // name and sums still to create [flag]
    std::string name;   // stem + ".movie.txt" [file name]
    int nstp = 0;       // steps since the last frame [steps]
    int mt = 0;         // steps left in the current window [steps]
    // the run's moment set is the movie's (set 3, toggled off between windows): Vpar is then
    // in m/s [flag]
    bool own_moments = false;
    // [6][nsp][ng] sums of srho [particles], Vpar [m/s], Tx [eV], Qtot, Qh [W/m^2] and the
    // potential [V] over the frame's steps
    fcube outt;
  } movie;
};

}  // namespace tesmo
