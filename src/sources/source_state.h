// The sources' state: the two volume sources and their heating (a final 1 marks the second),
// the second source's time table, and the surface processes that emit secondaries at a wall.
#pragma once

#include "base/arrays.h"

namespace tesmo {

// element of the kind-4 source potential table
struct pt {
  int x = 0;       // node index [node]
  double y = 0.0;  // value attached to that node [1]
};

struct SourceRecord {
  // ---- volume sources and heating ----
  int sourcD = 0, sourcD1 = 0;  // source kind, 0 = off [selector]
  // strength: [m^-3 s^-1] in the deck, [super-particles per step] after param
  float Src = 0, Src1 = 0;
  float L_s = 0, L_s1 = 0;    // half-width: [m] in the deck, full width [cells] after param
  float nc05 = 0, nc051 = 0;  // centre [cells]
  float nc2 = 0, nc3 = 0, nc21 = 0, nc31 = 0;  // left and right region edges [cells]
  float ht = 0, ht1 = 0;                       // heating strength [1]
  int tas = 0, tas1 = 0;                       // temperature-gradient switch [flag]
  // temperature gradient: per cent in the deck, doubled fraction after chker [1]
  float tasr = 0, tasr1 = 0;
  float alpha_Six = 0;     // alpha of the kind-4 profile exp(alpha*Phi(x)) [1/V]
  float alpha1_Six = 0;    // read from the deck, no effect [1/V]
  int timed = 0;           // 1 when the second source follows the time table [flag]
  fvec Src_con, Src_con1;  // [nsp] particles created by each source per step [super-particles]
  fvec Stemp, Stemp1;      // [nsp] fraction of a particle owed by each source [super-particles]
  fvec heat, heat1;        // [nsp] heating constants -nstep*vspart*ht/L_s [1]
  // [nsp] thermal speeds and drifts of the first source: [m/s] as read, [cells per step] after
  fvec vspart, vsperpt, vspar0, vsperp0;
  // [nsp] the same of the second source: [m/s] as read, [cells per step] after specpar
  fvec vspart1, vsperpt1, vspar01, vsperp01;
  ivec ht_sp;               // [nsp] heating switch of each species [flag]
  std::vector<pt> phi_six;  // [ng] kind-4 source table: node and value [node], [1]
  dvec totalLen, kLen;      // [ng] kind-4 source profile sums [1]
  ivec tsrc;                // [nrow] steps of the second source's time table [steps]
  fvec hfsrc;               // [nrow] rate factors at those steps [1]
  struct TimeTable {        // the second source's time table, read on first use
    bool first = true;      // the file is still to be read [flag]
    int nrow = 0;           // rows of the table [count]
    int j = 0;              // row cursor; never moves back [index]
    float factor = 1;       // last factor computed for species 0 [1]
  } srctab;

  // ---- surface processes ----
  ivec Nsec;     // [nsp] number of secondary channels [count]
  imat secsp;    // [nsp][3] emitted species, 0-based [species]
  imat sectype;  // [nsp][3] yield model [selector]
  // [nsp][3][2] per channel and wall: the yield (as read [1], times vscale 1e-6 after param),
  // the energy an emitted particle costs [eV], the yield model's energy ([eV] as read, times
  // Escale/vscale after param) and the emission speed ([eV] as read, [cells per step] after
  // specpar)
  fcube seec, Ew, E0, Tseec;
  icube injtype;    // [nsp][3][2] velocity distribution of the emitted particles [selector]
  imat srf;         // [nsp][2] wall emission switch [flag]
  int inj_max = 0;  // largest injtype in use: tables in parvels, less one [count]
  fmat parvels;     // [inj_max+1][table] emission-speed tables [thermal speeds]
};

}  // namespace tesmo
