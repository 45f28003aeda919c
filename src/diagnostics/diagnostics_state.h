// The diagnostics' state: their switches and bookkeeping, the scale factors from run units to
// physical ones, the time histories and spectra, the node moments and their time averages,
// the wall-flux windows, the distribution functions and the collision event profiles.
// A `_ave` array sums its quantity over the current window of nfft steps (its unit times
// steps); the matching `_show` array holds the last published average, in the unit itself.
#pragma once

#include "base/arrays.h"

namespace tesmo {

struct DiagnosticsRecord {
  // ---- switches and bookkeeping ----
  int nfft = 0;            // averaging and spectrum length [steps]
  int nfft1 = 0;           // averaging length of the wall-flux diagnostics [steps]
  int HISTMAX = 0;         // length of the long histories [samples]
  int T_diag = 0;          // temperature-anisotropy diagnostics [flag]
  int Ef_flag = 0;         // wall energy-flux diagnostics [flag]
  int qtp = 0;             // moment set accumulated per node, 0 to 4 [selector]
  int NDP = 0;             // number of distribution-function windows [count]
  fvec xs_mid, xf_mid;     // [NDP] window bounds: [m] in the deck, [cells] after param
  float poth[2] = {0, 0};  // probe positions: [m] in the deck, [cells] after param
  int potpos[2] = {0, 0};  // probe nodes [node]
  int interval = 0;        // steps between two long-history samples [steps]
  int hist_hi = 0;         // next sample of the long histories [index]
  int thist_hi = 0;        // next sample of the short series [index]
  int freq_hi = 0;         // nfft/2: frequencies of a spectrum [count]
  float df = 0;            // frequency step 1/(nfft*dt) [Hz]

  // ---- scale factors ----
  fvec Escale;   // [nsp] energy = Escale (vx^2 + vy^2 + vz^2) [eV per (cells per step)^2]
  fvec Tscale;   // [nsp] 2 Escale/3: temperature of a mean square speed [eV per (cells per step)^2]
  fvec Fscale;   // [nsp] wall flux of one particle in a window of nfft1 steps [m^-2 s^-1]
  fvec Qscale;   // [nsp] heat flux of a node sum [W/m^2 per (cells per step)^3]
  fvec Qwscale;  // [nsp] wall energy flux of a window's energy sum [W/m^2 per (cells per step)^2]
  ivec nbin;     // [nsp] bins of the energy and angle distributions [bins]
  ivec nbin_fvx;  // [nsp] bins of the velocity distributions [bins]
  fvec emin, de;  // [nsp] energy bin origin and width: [eV] as read, [(cells per step)^2] after
  fvec dtheta;    // [nsp] angle bin width [rad]
  fvec vx_min, de_fvx;  // [nsp] velocity bin origin and width: [m/s] as read, [cells per step]

  // ---- long histories (HISTMAX samples, index hist_hi) ----
  fvec t_array;         // [HISTMAX] time of each sample [s]
  fmat np_hist;         // [nsp][HISTMAX] particles in use [particles]
  fmat F_hist;          // [nsp][HISTMAX] averaged particle flux to the left wall [m^-2 s^-1]
  fmat F_histRHS;       // [nsp][HISTMAX] the same at the right wall [m^-2 s^-1]
  fmat gridref_l_hist;  // [nsp][HISTMAX] left-wall reflection probability [1]
  fmat gridref_r_hist;  // [nsp][HISTMAX] right-wall reflection probability [1]
  fmat Eflhs_hist;      // [nsp][HISTMAX] averaged energy flux to the left wall [W/m^2]
  fmat Efrhs_hist;      // [nsp][HISTMAX] the same at the right wall [W/m^2]
  fmat Tlhs_hist;       // [nsp][HISTMAX] averaged temperature at the first probe [eV]
  fmat Trhs_hist;       // [nsp][HISTMAX] the same at the second probe [eV]
  fmat com_phi_hist;    // [2][HISTMAX] averaged potentials at the two probes [V]
  fmat Halhs_hist;      // [Nnum][HISTMAX] averaged excitations left of the source centre [per step]
  fmat Harhs_hist;      // [Nnum][HISTMAX] the same right of it [per step]
  fmat jwall_hist;      // [nsp][HISTMAX] charge per area collected by the left wall [C/m^2]
  fmat kes_hist;        // [nsp][HISTMAX] mean kinetic energy per particle [eV]
  fmat Tx_hist;         // [nsp][HISTMAX] temperature, the mean over the nodes [eV]
  fmat T_dif_hist;      // [nsp][HISTMAX] T parallel minus T perpendicular, the same mean [eV]
  fmat Vxt;             // [nsp][HISTMAX] mean velocity along x, the same mean [cells per step]
  fvec Teq;             // [HISTMAX] Tx_hist[0] - Tx_hist[1] [eV]
  fvec com_cur_hist;    // [HISTMAX] external current [A]
  fvec ese_hist;        // [HISTMAX] electrostatic field energy [eV]

  // ---- short series and spectra (nfft samples, index thist_hi) ----
  fvec cur_hist;       // [nfft] external current [A]
  fmat phi_hist;       // [2][nfft] potential at the two probes [V]
  fvec Local_t_array;  // [nfft] time of each sample [s]
  fvec f_array;        // [nfft] frequencies i*df of the spectra [Hz]
  // [nfft] spectra of cur_hist, phi_hist[0], phi_hist[1]: amplitudes ([A], [V]) at the
  // first freq_hi places, phases [degree] at the next freq_hi
  fvec cur_fft, phi_fft, mphi_fft;

  // ---- node moments (per step) ----
  fmat Vx, Vy, Vz;  // [nsp][ng] mean velocity [cells per step]
  fmat Vpar;        // [nsp][ng] flow along the magnetic field [cells per step], [m/s] in set 3
  fmat Tx;          // [nsp][ng] temperature [eV]
  fmat Qh;          // [nsp][ng] heat flux of the thermal motion [W/m^2]
  fmat Qtot;        // [nsp][ng] total energy flux [W/m^2]
  fmat T_dif;       // [nsp][ng] T parallel minus T perpendicular, parallel along x [eV]
  fvec Vxef, Vyef, Vzef;  // [ng] mean velocity, scratch of the reduced sets 3, 4 [cells per step]

  // ---- time averages of the node moments ----
  fmat srho_ave, srho_ave_show;    // [nsp][ng] node counts [particles]
  fmat Vx_ave, Vx_ave_show;        // [nsp][ng] mean velocity [cells per step]
  fmat Vpar_ave, Vpar_ave_show;    // [nsp][ng] flow along the field, as Vpar [cells per step]
  fmat Tx_ave, Tx_ave_show;        // [nsp][ng] temperature [eV]
  fmat Qh_ave, Qh_ave_show;        // [nsp][ng] heat flux [W/m^2]
  fmat Qtot_ave, Qtot_ave_show;    // [nsp][ng] total energy flux [W/m^2]
  fmat T_dif_ave, T_dif_ave_show;  // [nsp][ng] temperature anisotropy [eV]
  fvec phi_ave, phi_ave_show;      // [ng] potential [V]
  fvec e_ave, e_ave_show;          // [ng] electric field [V/m]

  // ---- wall-flux windows (nfft1 steps) and their published values ----
  fvec F_temp, F_tempRHS;  // [nsp] particles lost to the left, right wall in the window [particles]
  fvec FLHS, FRHS;         // [nsp] averaged particle flux to the left, right wall [m^-2 s^-1]
  // [nsp] energy lost to the left, right wall in the window [(cells per step)^2]
  fvec Eflhs_temp, Efrhs_temp;
  fvec Eflhs, Efrhs;                // [nsp] averaged energy flux to the left, right wall [W/m^2]
  fvec Tlhs_temp, Trhs_temp;        // [nsp] probe temperatures summed over the window [eV]
  fvec Tlhs, Trhs;                  // [nsp] their averages at the first, second probe [eV]
  fvec Halhs_temp, Harhs_temp;      // [Nnum] excitations left, right of the source centre [count]
  fvec Halhs, Harhs;                // [Nnum] their averages [per step]
  float phit1 = 0, phit2 = 0;       // probe potentials summed over the window [V]
  float phi_av0 = 0, phi_av05 = 0;  // their averages over the last nfft1 steps [V]

  // ---- distribution functions ----
  fmat fe, feR;   // [nsp][nbin] energies of the particles that hit the left, right wall [particles]
  fmat ftheta;    // [nsp][nbin] angles of incidence at the left wall [particles]
  fmat th_array;  // [nsp][nbin] angle of each bin [rad]
  fmat e_array;   // [nsp][nbin] energy of each bin [(cells per step)^2]
  // [nsp][NDP][nbin] energies in each window this step, their sum, their published average
  // [particles]
  fcube fe_mid, fe_mid_ave, fe_mid_show;
  // [nsp][NDP][nbin_fvx] velocities along x in each window: the same three [particles]
  fcube f_vpar, f_vpar_ave, f_vpar_show;
  fmat fvx_array;  // [nsp][nbin_fvx] bin centres of the velocity distributions [cells per step]

  // ---- collision event profiles, cumulative ----
  fmat ionrate;    // [Nnum][ng] ionizations, weighted to the nodes [events]
  fmat extrate;    // [Nnum][ng] excitations [events]
  fmat chrgxrate;  // [Nnum][ng] charge exchanges [events]

  struct HistoryState {  // the diagnostics step's own counters
    bool first = true;   // jtemp still to create [flag]
    int count = 1;       // steps left until the next long-history sample [steps]
    int nrftcount = 0;   // position in the averaging window of the profiles [steps]
    fvec jtemp;          // [nsp] left-wall charge per area since the last sample [C/m^2]
    fvec jtotal;         // [nsp] left-wall charge per area up to the last sample [C/m^2]
  } hists;
};

}  // namespace tesmo
