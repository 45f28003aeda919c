// The neutral gases and the Monte Carlo collisions with them: the gases' profiles, the
// process selectors and formula constants of the deck, the cross-section tables built from
// them, and the collision step's first-call constants and carry-overs.
#pragma once

#include "base/arrays.h"
#include "collisions/tableset.h"

namespace tesmo {

struct NeutralRecord {
  // ---- the gases ----
  int Nnum = 0;          // number of neutral gases, 0 to 3 [count]
  int ecollisional = 0;  // 1-based species number of the colliding electrons, 0 = off [species]
  int ecolsp = 0;        // the same, 0-based [species]
  ivec icolsp;           // [Nnum] ion species of each gas, 1-based as read, 0-based later [species]
  ivec n_neut_L;         // [Nnum] density profile kind [selector]
  fvec dlabda;           // [Nnum] profile length: [m] in the deck, converted by param [m], [cells]
  fvec Nneut0;           // [Nnum] density [m^-3]
  fvec Tneut0;           // [Nnum] temperature [eV]
  fvec mn;               // [Nnum] mass [kg]
  fmat Nneut;            // [Nnum][ng] density profile [m^-3]
  fmat Tneut;            // [Nnum][ng] thermal speed profile [cells per step]
  fmat Tneutshow;        // [Nnum][ng] temperature for plotting [eV]
  float dshort = 0;      // scaling factor of rates, strengths and lengths, 0 = none [1]
  int dshort1 = 0;       // apply dshort to the neutral profiles as well [flag]

  // ---- electron processes of the deck ----
  ivec Hyd, Hydex, Hydion;  // [Nnum] elastic, excitation, ionization data-set selectors [selector]
  fvec selsmax, sextmax, sionmax;     // [Nnum] plateau of the three-segment formula [m^2]
  fvec elsengy0, ext0, ionengy0;      // [Nnum] formula's threshold energies [eV]
  fvec elsengy1, extengy1, ionengy1;  // [Nnum] where the formula's plateau begins [eV]
  fvec elsengy2, extengy2, ionengy2;  // [Nnum] where its fall as ln(E)/E begins [eV]
  int efi = 0;    // interval of the multi-step ionization diagnostics, 0 = off [steps]
  int efiFL = 0;  // a flag kept beside efi; nothing sets or reads it [flag]

  // ---- ion processes of the deck ----
  imat HH;              // [Nnum][Nnum] ion-neutral data-set selectors [selector]
  fmat achrgx, bchrgx;  // [Nnum][Nnum] charge-exchange fit a + b/sqrt(E) [m^2], [m^2 eV^0.5]
  fmat ascat, bscat;    // [Nnum][Nnum] elastic scattering fit, the same form [m^2], [m^2 eV^0.5]
  imat icollisional;    // [Nnum][Nnum] 1 when the ion of gas a collides with gas b [flag]
  int icollns = 0;      // 1 when any ion-neutral pair collides [flag]

  // ---- derived by mccpar ----
  int Nex = 0;    // largest Nexel of the gases [count]
  ivec Nexel;     // [Nnum] excitation channels of the gas's set, 0 for a single one [count]
  fmat extengy0;  // [Nex+1][Nnum] excitation energies [eV]
  fmat sctane;    // [3][Nnum] electron scattering law: 0 isotropic, else a = E*sctane [1/eV]
  fmat sctang;    // [Nnum][Nnum] ion scattering law, the same form [1/eV]
  fmat nimiu;     // [Nnum][Nnum] gas mass over the pair's total mass [1]
  // [Nnum] tables of the gases whose selectors ask for a table set (B.gas), empty otherwise;
  // ion tables in centre-of-mass energy once table_frames ran [eV, m^2]
  std::vector<TableSet> tables;

  struct CrossSections {  // cross-section tables, built on each process's first call
    // each process's table still to build: elastic, excitation, ionization, ion elastic and
    // charge exchange [flag]
    bool init1 = true, init2 = true, init3 = true, init4 = true, init5 = true;
    fmat sels;   // [Nnum][1000] electron elastic, 0.01 eV apart [m^2]
    fmat sels1;  // [Nnum][4000] the same, 1 eV apart [m^2]
    // [Nnum][Nex+1][1000] 0.02 eV apart, [..][4000] 1 eV apart: excitation; slot 0 the total,
    // slots 1.. the channel walk (colcrsec.cpp) [m^2]
    std::vector<fmat> sext, sext1;
    fmat sion;                              // [Nnum][200] ionization, 0.1 eV apart [m^2]
    fmat sion1;                             // [Nnum][4000] the same, 1 eV apart [m^2]
    bool tables4 = false, tables5 = false;  // some ion pair reads a file [flag]
    std::vector<fmat> siel1, siel2, siel3;  // [Nnum][Nnum][1000 | 200 | 4000] ion elastic [m^2]
    std::vector<fmat> sicx1, sicx2, sicx3;  // the same grids: charge exchange [m^2]
  } crs;

  struct CollisionState {           // the neutral collisions' first-call constants and carry-overs
    bool init_flag = true;          // Nmax and the picking probabilities still to find [flag]
    float Nmax[3] = {};             // largest density of each gas [m^-3]
    float max_sigmav_e[3] = {};     // largest electron sigma*v on each gas [m^3/s]
    float max_sigmav_i[3][3] = {};  // the same for the ion of gas a on gas b [m^3/s]
    float col_prob_e[3] = {};       // probability that an electron is tested against gas j [1]
    float col_prob_i[3][3] = {};    // the same for an ion of gas a against gas b [1]
    float ecol_extra[3] = {};       // fraction of a test carried to the next step [particles]
    float icol_extra[3][3] = {};    // the same for the ions [particles]
    float ecol_extra_twin[3] = {};  // the same for the electron twins [particles]
    float icol_extra_twin[3][3] = {};  // the same for the ion twins [particles]
    bool mm_init = true;               // recoil ratios still to fill [flag]
    fvec mm;                           // [Nnum] 2 m_e / m_gas: elastic recoil [1]
    // scratch of one block of picked electrons, formed ahead of their tests
    fvec pre_E;     // [picked] energy [eV]
    fvec pre_vel;   // [picked] speed [cells per step]
    fvec pre_del;   // [picked] relative rate per unit cross section [1/m^2]
    ivec pre_cell;  // [picked] cell [index]
  } mccs;

  struct EffIonTable {       // multi-step ionization table, read at the first use
    bool init_flag = true;   // the table is still to be read [flag]
    int rows = 0, cols = 0;  // last row and column index once built [index]
    float emin = 0;          // temperature up to which rows are 0.1 eV apart [eV]
    float emin1 = 0;         // 9 emin + 0.5: row offset of the 1 eV part [rows]
    fvec dens;               // [cols] column densities [node counts]
    fmat seff;               // [cols][rows] effective ionization rate coefficient [m^3/s]
    fvec sv_excit;           // [rows] Maxwellian excitation rate coefficient of gas 0 [m^3/s]
  } efs;
};

}  // namespace tesmo
