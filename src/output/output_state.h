// The output files' state: what is written and how often, the names of every file the run
// reads or writes (built once at start-up; the printf fields are filled by the writers), and
// the movie's window and sums.
#pragma once

#include <string>

#include "base/arrays.h"

namespace tesmo {

// What a companion state file records about the driver beyond the state record: the numbers
// of the next dump and data file, and the end the stop criterion set.
struct Carry {
  int next_dump = 0;    // number of the next dump [count]
  int next_dat = 0;     // number of the next data file [count]
  int settled = 0;      // the stop criterion has fired [flag]
  int settled_end = 0;  // the last step it set [steps]
};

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

  struct Continuation {  // a run continued from a dump with its companion state file
    bool exact = false;  // the companion was taken: the run goes on exactly [flag]
    Carry carry;         // what it holds for the driver [record]
    std::string bytes;   // its content, applied again after the step-zero pass [bytes]
    std::string name;    // its file name [file name]
  } continuation;
  // a test's choice: the companion item the reader passes over, to show what it is needed
  // for; empty in every run [name]
  std::string state_left_out;
};

}  // namespace tesmo
