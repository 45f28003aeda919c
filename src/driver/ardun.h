// The state record of a run: every quantity the simulation keeps between calls, grouped by
// subsystem. Positions are in cells, velocities in cells per step unless a comment says otherwise.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "random/distfunc.h"
#include "random/prest.h"

namespace tesmo {

struct Sim;

using MoverFn = void (*)(Sim&);    // one push of every species due on this step
using BcFn = float (*)(Sim&);      // wall row of the field solve
using CircuitFn = void (*)(Sim&);  // circuit update after the field solve
using CrossFn = float (*)(float);  // cross section [m^2] at an energy [eV]

using fvec = std::vector<float>;
using dvec = std::vector<double>;
using ivec = std::vector<int>;
using fmat = std::vector<fvec>;  // [species or gas][node, particle, bin ...]
using dmat = std::vector<dvec>;
using imat = std::vector<ivec>;
using fcube = std::vector<fmat>;
using icube = std::vector<imat>;

// element of the kind-4 source potential table
struct pt {
  int x = 0;       // node index
  double y = 0.0;  // value attached to that node
};

struct Sim {
  // ---- grid and geometry ----
  int nc = 0;         // number of grid cells
  int ng = 0;         // number of grid nodes, nc + 1
  float xnc = 0;      // system length in cells
  float length = 0;   // distance between the walls [m]
  float dx = 0;       // cell size [m]
  float area = 0;     // wall area [m^2]
  float epsilon = 0;  // permittivity: relative in the deck, [F/m] after param
  float se = 0;       // dx^2/epsilon, Poisson source factor
  fvec x_array;       // node positions j*dx [m]

  // ---- time and stepping ----
  float dt = 0;       // time step [s]
  double t = 0;       // simulated time [s]
  int tstep = 0;      // steps done in this run
  int last_step = 0;  // step at which a run without display ends
  ivec nstep;         // [nsp] sub-cycling factor
  ivec dinj;          // [nsp] 1 on the steps where the species is pushed
  float vscale = 0;   // velocity unit dx/dt [m/s]
  float dttx = 0;     // dt^2/dx, field-push factor
  float vxscale = 0;  // plot velocity scale [m/s]

  // ---- particles ----
  int nsp = 0;      // species count (doubled for the twins by alsp)
  int MAXLEN = 0;   // particle capacity of each species
  ivec np;          // [nsp] particles in use
  dmat x;           // [nsp][MAXLEN] positions [cells]
  fmat vx, vy, vz;  // [nsp][MAXLEN] velocities [cells/step]
  imat c_omt;       // [nsp][MAXLEN] returns to the wall (wall mode 2)
  fmat xd;          // [nsp][MAXLEN] float copy of x, made when the phase space is painted
  fvec q;   // [nsp] charge: [C] per real particle read, [C/m^2] per super-particle after specpar
  fvec m;   // [nsp] mass [kg]
  fvec qm;  // [nsp] charge-to-mass ratio [C/kg]
  ivec wt;  // [nsp] weight divisor
  float nc2p = 0;  // real particles per super-particle for wt = 1
  ivec Index;      // [2^21] bit-reversed quiet-start positions, released after loading

  // ---- fields and charge ----
  fmat srho;           // [nsp][ng] particle count per node
  fvec rho;            // [ng] charge density [C/m^3]
  float rhoback = 0;   // uniform background charge density [C/m^3]
  fvec phi;            // [ng] potential [V], phi[nc] = 0
  fvec e;              // [ng] electric field
  fmat av_e;           // [nsp][ng] field summed over the sub-cycle
  fvec fr_E;           // [nsp] field-push factor dttx*qm (halved with bmag > 0)
  int field = 0;       // field-solve mode, 0 = none
  int nsmoothing = 0;  // smoothing passes of the charge assignment
  int reflux = 0;      // wall mode: 0 absorbing, 1 left reflecting, 2 both reflecting, 3 periodic
  float dde = 0;       // amplitude of the initial sinusoidal position perturbation [cells]
  fvec jwall;          // [nsp] current density into the left wall [A/m^2]
  float backj = 0;     // background wall current density [A/m^2]
  float jp = 0;        // backj plus the sum of jwall

  // ---- external circuit and wall charge ----
  float extr = 0, extl = 0, extc = 0;  // series resistance [Ohm], inductance [H], capacitance [F]
  char src = 0;                        // 'I' or 'i' selects a current source
  float dcbias = 0;                    // dc level of the drive [V] or [A]
  float ramp = 0;                      // slope of the drive [V/s]
  float acbias = 0;                    // amplitude of the ac drive [V]
  float w0 = 0;                        // drive frequency: [Hz] in the deck, [rad/s] after param
  float theta0 = 0;                    // drive phase: degrees in the deck, radians after param
  int dcramped = 0;                    // 0 = dc + ramp + ac; otherwise a rise to the dc value
  float risetime = 0;                  // rise time of a ramped drive [s]
  // circuit charge and its history [C], in double: the series circuit forms them from terms
  // L/dt^2 of about 1e16 whose sum cancels almost every digit (the dump keeps them as floats)
  double extq = 0, extq_1 = 0, extq_2 = 0, extq_3 = 0;
  float exti = 0;      // external current [A]
  float sigma = 0;     // left-wall surface charge [C/m^2]
  float oldsigma = 0;  // the same one step earlier
  float b0 = 0;        // coefficient of the first solved node
  int cappa = 0;       // elimination form selector
  int nstrt = 0;       // first node whose potential is solved

  // ---- magnetic field and rotation constants ----
  float bmag = 0;        // field strength [T]
  float psi = 0;         // field angle to the wall normal: degrees in the deck, radians after param
  float cs = 0, sn = 0;  // cos psi, sin psi
  fvec tx, tz, sx, sz, tkv;  // [nsp] rotation constants of the magnetised mover
  ivec count_max;            // [nsp] steps per gyration, wall-return limit of wall mode 2
  ivec i_t;                  // [nsp] wall mode of the species
  float E_y = 0;             // transverse electric field [V/m]
  float x_E = 0;    // ramp width of the transverse field: [m] in the deck, cells after param
  int Ey_flag = 0;  // 1 when the transverse field is used
  fvec Ey, E1y;     // [nsp] transverse-field push constants

  // ---- volume sources and heating (a final 1 marks the second source) ----
  int sourcD = 0, sourcD1 = 0;  // source kind, 0 = off
  float Src = 0,
        Src1 = 0;  // strength: [m^-3 s^-1] in the deck, super-particles per step after param
  float L_s = 0, L_s1 = 0;    // half-width [m] in the deck, full width [cells] after param
  float nc05 = 0, nc051 = 0;  // centre [cells]
  float nc2 = 0, nc3 = 0, nc21 = 0, nc31 = 0;  // region edges [cells]
  float ht = 0, ht1 = 0;                       // heating strength
  int tas = 0, tas1 = 0;                       // temperature-gradient switch
  float tasr = 0,
        tasr1 = 0;       // temperature gradient: per cent in the deck, doubled fraction after chker
  float alpha_Six = 0;   // alpha of the kind-4 profile exp(alpha*Phi(x))
  float alpha1_Six = 0;  // read from the deck, no effect
  int timed = 0;         // second source follows the time table
  fvec Src_con, Src_con1;                     // [nsp] particles per step created by each source
  fvec Stemp, Stemp1;                         // [nsp] fraction of a particle owed by each source
  fvec heat, heat1;                           // [nsp] heating constants
  fvec vspart, vsperpt, vspar0, vsperp0;      // [nsp] first-source thermal speeds and drifts
  fvec vspart1, vsperpt1, vspar01, vsperp01;  // [nsp] second-source thermal speeds and drifts
  ivec ht_sp;                                 // [nsp] heating switch of each species
  std::vector<pt> phi_six;                    // [ng] kind-4 source table
  dvec totalLen, kLen;                        // [ng] kind-4 source profile sums
  ivec tsrc;                                  // [nrow] steps of the second source's time table
  fvec hfsrc;                                 // [nrow] rate factors at those steps

  // ---- wall injection ----
  ivec inject;  // [nsp] 1 when injected from a wall
  fmat enter;   // [nsp][2] super-particles per push at the left, right wall
  fmat vnpart, vnperpt, vnpar0, vnperp0;  // [nsp][2] injected thermal speeds and drifts
  fmat parvell, parvelr;                  // [nsp][2^21] injection velocity tables
  fvec gridref_l0, gridref_lsramp, gridref_r0,
      gridref_rsramp;         // reflection probability at t=0, rate [1/s]
  fvec gridref_l, gridref_r;  // current reflection probabilities

  // ---- load parameters (released after loading) ----
  fvec vpart, vperpt, vpar0, vperp0;  // [nsp] initial thermal speeds and drifts

  // ---- surface processes ----
  ivec Nsec;            // [nsp] number of secondary channels
  imat secsp, sectype;  // [nsp][3] emitted species (0-based), yield model
  fcube seec, Ew, E0,
      Tseec;        // [nsp][3][2] yield, energy cost [eV], yield energy [eV], emission speed
  icube injtype;    // [nsp][3][2] velocity distribution of the emitted particles
  imat srf;         // [nsp][2] wall emission switch
  int inj_max = 0;  // size of the emission-speed tables
  fmat parvels;     // emission-speed tables

  // ---- neutrals and collisions ----
  int Nnum = 0;             // number of neutral gases, 0 to 3
  int ecollisional = 0;     // 1-based species number of the colliding electrons, 0 = off
  int ecolsp = 0;           // the same, 0-based
  ivec icolsp;              // [Nnum] ion species of each gas (1-based read, 0-based later)
  ivec n_neut_L;            // [Nnum] density profile kind
  fvec dlabda;              // [Nnum] profile length: [m] in the deck, converted by param
  fvec Nneut0, Tneut0, mn;  // [Nnum] density [m^-3], temperature [eV], mass [kg]
  fmat Nneut, Tneut;        // [Nnum][ng] density and thermal speed profiles
  fmat Tneutshow;           // [Nnum][ng] temperature [eV] for plotting
  float dshort = 0;         // scaling factor of rates and lengths, 0 = none
  int dshort1 = 0;          // apply dshort to the neutral profiles as well
  ivec Hyd, Hydex, Hydion;  // [Nnum] electron process data-set selectors
  fvec selsmax, elsengy0, elsengy1, elsengy2;  // [Nnum] elastic: max cross section, energies [eV]
  fvec sextmax, ext0, extengy1, extengy2;      // [Nnum] excitation
  fvec sionmax, ionengy0, ionengy1, ionengy2;  // [Nnum] ionization
  int efi = 0;                                 // interval of the ionization diagnostics, 0 = off
  int efiFL = 0;
  imat HH;  // [Nnum][Nnum] ion-neutral data-set selectors
  fmat achrgx, bchrgx, ascat,
      bscat;           // [Nnum][Nnum] charge-exchange and scattering fit coefficients
  imat icollisional;   // [Nnum][Nnum] 1 when the pair collides
  int icollns = 0;     // 1 when any ion-neutral pair collides
  int Nex = 0;         // excitation levels
  ivec Nexel;          // [Nnum]
  fmat extengy0;       // [Nex+1][Nnum] excitation energies [eV]
  fmat sctane;         // [3][Nnum]
  fmat sctang, nimiu;  // [Nnum][Nnum]

  // ---- Coulomb collisions ----
  int ccc = 0;             // species 0..ccc-1 collide, 0 = off
  float n_av = 0;          // density of the Coulomb logarithm [m^-3]
  float cc_coef = 0;       // strength multiplier
  int cc_step = 0;         // collision interval [steps]
  float lsq_n = 0;         // 0.5*ln(n_av)
  fvec pp, LL, Z, miu;     // [ccc]
  std::vector<imat> Ldav;  // [ccc][nc][cell list]: indices of the particles of each cell in
                           // the order drawn, filled when ccc > 1; the lists grow as needed
  float m_0 = 0, m_1 = 0, pp_01 = 0, LL_01 = 0;

  // ---- run control and diagnostic switches ----
  int slow = 0;                 // full-diagnostics mode
  int stopfl = 0;               // stop-criterion test interval [steps], 0 = off
  float dn = 0;                 // stop threshold: per cent in the deck, fraction after param
  int nlast = 0;                // species-0 count at the previous stop test
  int nfft = 0;                 // averaging and spectrum length [steps]
  int nfft1 = 0;                // averaging length of the wall-flux diagnostics [steps]
  int HISTMAX = 0;              // history buffer length
  int T_diag = 0;               // temperature-anisotropy diagnostics
  int Ef_flag = 0;              // wall energy-flux diagnostics
  int qtp = 0;                  // moment set accumulated per node
  int datfile = 0;              // data-file kind
  int datstep = 0;              // steps between data files
  int dmpstep = 0;              // steps between dumps, 0 = none
  int mflag = 0, mvstep = 0;    // movie: steps per frame, steps between frame windows
  int dwindow = 0;              // 1 = live display
  int NDP = 0;                  // number of distribution-function windows
  fvec xs_mid, xf_mid;          // [NDP] window bounds: [m] in the deck, cells after param
  float poth[2] = {0, 0};       // probe positions: [m] in the deck, cells after param
  int potpos[2] = {0, 0};       // probe nodes
  int origdmp = 0;              // output-file mode
  int origres = 0;              // read, no effect
  int start_step_for_dump = 0;  // step number of the given dump file
  int interval = 0, hist_hi = 0, thist_hi = 0;  // history bookkeeping
  int freq_hi = 0;                              // nfft/2
  float df = 0;                                 // frequency step 1/(nfft*dt) [Hz]

  // ---- scale factors ----
  fvec Escale, Tscale;                    // [nsp] energy [eV] = Escale*v^2; temperature scale
  fvec Fscale;                            // [nsp] wall-flux scale
  fvec Qscale, Qwscale;                   // [nsp] heat-flux scales
  ivec nbin, nbin_fvx;                    // [nsp] distribution-function bins
  fvec emin, de, dtheta, vx_min, de_fvx;  // [nsp] bin origins and widths

  // ---- diagnostic arrays ----
  fvec t_array, com_cur_hist, ese_hist, Teq;
  fmat np_hist, com_phi_hist, F_hist, F_histRHS, gridref_l_hist, gridref_r_hist;
  fmat Eflhs_hist, Efrhs_hist, Tlhs_hist, Trhs_hist, Halhs_hist, Harhs_hist;
  fmat kes_hist, jwall_hist, Tx_hist, T_dif_hist, Vxt;
  fvec cur_hist, Local_t_array;
  fmat phi_hist;
  fvec f_array, cur_fft, phi_fft, mphi_fft;
  fmat Vx, Vy, Vz, Vpar, Tx, Qh, Qtot, T_dif;
  fvec Vxef, Vyef, Vzef;
  fmat srho_ave, Vx_ave, Vpar_ave, Tx_ave, Qh_ave, Qtot_ave, T_dif_ave;
  fmat srho_ave_show, Vx_ave_show, Vpar_ave_show, Tx_ave_show, Qh_ave_show, Qtot_ave_show,
      T_dif_ave_show;
  fvec phi_ave, phi_ave_show, e_ave, e_ave_show;
  float phi_av0 = 0, phi_av05 = 0;  // probe potentials averaged over the last nfft1 steps [V]
  float phit1 = 0, phit2 = 0;       // their running sums
  fvec F_temp, F_tempRHS, FLHS, FRHS, Eflhs, Eflhs_temp, Efrhs, Efrhs_temp;
  fvec Tlhs, Tlhs_temp, Trhs, Trhs_temp;
  fvec Halhs, Harhs, Halhs_temp, Harhs_temp;
  fmat fe, feR, ftheta, th_array, e_array;
  fcube fe_mid, fe_mid_ave, fe_mid_show, f_vpar, f_vpar_ave, f_vpar_show;
  fmat fvx_array;
  fmat ionrate, extrate, chrgxrate;

  // ---- file names and the deck stream ----
  std::FILE* InputDeck = nullptr;  // open input deck, closed after the species blocks
  std::string deckName;            // name of the input deck as typed
  std::string dargv, dargv1, dargv1a, dargv2, dargv3, dargv4, dargv5, dargv6, dargv7;

  // ---- hooks, set once at start-up ----
  MoverFn move_p = nullptr;
  BcFn bcptr = nullptr;
  CircuitFn circuitptr = nullptr;
  CrossFn fcrs = nullptr;

  // ---- private state of the units (first-call tables, carry-overs) ----
  Mt19937 rng;                                      // the one random stream
  SamplerTables samplers;                           // first-call tables of the velocity samplers
  struct SolverState {                              // the field solver's first-call state
    bool first = true;                              // rpot or the work array still to come
    fvec gam;                                       // [ng] work array of the tridiagonal solve
    double a0 = 0, a1 = 0, a2 = 0, a3 = 0, a4 = 0;  // series R-L-C coefficients (double: they
                                                    // nearly cancel when L/dt^2 is far above 1/C)
    bool replay = false;  // the next solve replays the restored step of the R-L-C circuit
    double replay_k = 0;  // its history term [C], from the dumped charge and potential
  } solver;
  fvec accel;           // [ng+1] acceleration table of the push of one species
  struct AdjustState {  // the boundary sweep's first-call state
    bool first = true;  // reflection ramps and carry-overs still to set up
    fmat extra;         // [nsp][2] fraction of a particle still owed to each wall
  } walls;
  struct TimeTable {    // the second source's time table, read on first use
    bool first = true;  // the file is still to be read
    int nrow = 0;       // rows of the table
    int j = 0;          // row cursor; never moves back
    float factor = 1;   // last factor computed for species 0
  } srctab;
  struct CrossSections {  // cross-section tables [m^2], built on each process's first call
    bool init1 = true, init2 = true, init3 = true, init4 = true, init5 = true;
    fmat sels, sels1;               // [Nnum][1000] 0.01 eV, [Nnum][4000] 1 eV: electron elastic
    std::vector<fmat> sext, sext1;  // [Nnum][Nex+1][1000] 0.02 eV, [..][4000] 1 eV: excitation;
                                    // slot 0 the total, slots 1.. the channel walk (colcrsec.cpp)
    fmat sion, sion1;               // [Nnum][200] 0.1 eV, [Nnum][4000] 1 eV: ionization
    bool tables4 = false, tables5 = false;  // some ion pair reads a file
    std::vector<fmat> siel1, siel2, siel3;  // [Nnum][Nnum][1000 | 200 | 4000]: ion elastic
    std::vector<fmat> sicx1, sicx2, sicx3;  // the same grids: charge exchange
  } crs;
  struct CollisionState {           // the neutral collisions' first-call constants and carry-overs
    bool init_flag = true;          // Nmax and the picking probabilities still to find
    float Nmax[3] = {};             // largest density of each gas [m^-3]
    float max_sigmav_e[3] = {};     // largest electron sigma*v on each gas [m^3/s]
    float max_sigmav_i[3][3] = {};  // the same for the ion of gas a on gas b
    float col_prob_e[3] = {};       // probability that an electron is tested against gas j
    float col_prob_i[3][3] = {};    // the same for an ion of gas a against gas b
    float ecol_extra[3] = {};       // fraction of a test carried to the next step
    float icol_extra[3][3] = {};
    float ecol_extra_twin[3] = {};  // the same for the twins (reflected particles collide too)
    float icol_extra_twin[3][3] = {};
    bool mm_init = true;  // recoil ratios still to fill
    fvec mm;              // [Nnum] 2 m_e / m_ion of each gas: elastic recoil
  } mccs;
  struct EffIonTable {  // multi-step ionization table, read at the first use
    bool init_flag = true;
    int rows = 0, cols = 0;  // last row and column index once built
    float emin = 0;          // temperature up to which rows are 0.1 eV apart [eV]
    float emin1 = 0;         // 9 emin + 0.5: row offset of the 1 eV part
    fvec dens;               // [cols] column densities [node counts]
    fmat seff;               // [cols][rows] effective ionization rate coefficient [m^3/s]
    fvec sv_excit;           // [rows] Maxwellian excitation rate coefficient of gas 0 [m^3/s]
  } efs;
  struct CoulombState {  // the Coulomb pairing's scratch, allocated on the first call
    bool init_flag = true;
    ivec Pdav;  // [np+1] random drawing order: slot r holds its number, 0 = r
    ivec col;   // [nc] 1-based number of the particle waiting in each cell
    fvec ppl;   // [nc] collision coefficient of the current species per cell
  } ccs;
  struct HistoryState {  // the diagnostics step's own counters
    bool first = true;   // jtemp still to create
    int count = 1;       // steps left until the next long-history sample
    int nrftcount = 0;   // position in the averaging window of the profiles
    fvec jtemp;          // [nsp] left-wall charge per area since the last sample [C/m^2]
    fvec jtotal;         // [nsp] left-wall charge per area up to the last sample [C/m^2]
  } hists;
  struct MovieState {          // the movie file's window and its sums
    bool first = true;         // name and sums still to create
    std::string name;          // stem + ".movie.txt"
    int nstp = 0;              // steps since the last frame
    int mt = 0;                // steps left in the current window
    bool own_moments = false;  // the run's moment set is the movie's (set 3, toggled off
                               // between windows): Vpar is then in m/s
    fcube outt;                // [6][nsp][ng] sums of srho, Vpar, Tx, Qtot, Qh, potential
  } movie;
  struct PhaseTimes {  // benchmark build only: wall-clock seconds per phase
    double mover = 0, boundary = 0, collisions = 0, coulomb = 0, nodes = 0, field = 0,
           diagnostics = 0, cycle = 0;
    double particle_steps = 0;  // particles pushed, summed over the steps
  } phases;
  struct DisplayState {               // the diagnostic windows' own strings
    std::vector<std::string> titles;  // [4*nsp] titles of the per-species distribution windows;
                                      // the windows keep them by reference for the whole run
  } display;
  struct RunCounters {        // the main cycle's own counters
    int currentDumpNo = 0;    // number of the next dump
    int currentDatNo = 0;     // number of the next data file
    int dotstep = 0;          // steps between progress dots, 0 = none
    long t0 = 0;              // wall-clock start of the timing interval [s since the epoch]
    int output_failures = 0;  // output files that could not be written completely
    int lock_fd = -1;         // the held lock of the deck (beside it), -1 = none
    std::string lock_name;    // the lock file's name
  } run;

  struct Limits {          // how large a run may be (the fuzzers set them small)
    double storage = 0;    // bytes the arrays may take; 0 = the machine's memory
    double particles = 0;  // particle slots, MAXLEN times the species; 0 = no limit
  } limits;

  Sim();  // defined once, out of line: the member initialisers are compiled in one unit
  Sim(const Sim&) = delete;
  Sim& operator=(const Sim&) = delete;
  ~Sim();
};

}  // namespace tesmo
