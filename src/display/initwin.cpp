// The diagnostic windows of a displayed run: which arrays each window plots, its title,
// place, axes and colours. The windows read the arrays by reference at every repaint, so the
// arrays (sized once at start-up) and the point counts must stay where they are.
#include <cstdio>
#include <string>

#include "base/constants.h"
#include "display/display.h"
#include "display/vanplot/vanplot.h"
#include "driver/ardun.h"
#include "output/output.h"

namespace tesmo {

using vanplot::VpCurve;
using vanplot::VpScat2D;

namespace {

// One axis: automatic (range from the data) or a fixed range, in scaled units.
struct Axis {
  int autoscale;
  float min, max;
  float scale;
};
Axis automatic(float scale = 1) { return {1, 0, 0, scale}; }
Axis range(float lo, float hi, float scale = 1) { return {0, lo, hi, scale}; }

// A window starting as an icon.
void window(const char* title, const char* xlabel, int ulx, int uly, Axis xa, Axis ya,
            const char* type = "linlin") {
  vanplot::VpSet2D(type, xlabel, title, "iconic", ulx, uly, xa.scale, ya.scale, xa.autoscale,
                   ya.autoscale, xa.min, xa.max, ya.min, ya.max);
}

// One curve per species over a common x array, attached from the last species down so that
// species 0 heads the window's list; the colour is the species number.
void species_curves(Sim& s, float* x, fmat& y, int* n) {
  for (int isp = s.nsp - 1; isp >= 0; isp--) VpCurve(x, y[isp].data(), n, isp);
}

// The same with x arrays and counts of their own per species.
void species_curves(Sim& s, fmat& x, fmat& y, ivec& n) {
  for (int isp = s.nsp - 1; isp >= 0; isp--) VpCurve(x[isp].data(), y[isp].data(), &n[isp], isp);
}

// Phase-space points of every species.
void species_points(Sim& s, fmat& x, fmat& y) {
  for (int isp = s.nsp - 1; isp >= 0; isp--)
    VpScat2D(x[isp].data(), y[isp].data(), &s.np[isp], isp);
}

// One curve per neutral gas, the last gas first; the colour is the gas number.
void gas_curves(Sim& s, fmat& y) {
  for (int k = s.Nnum - 1; k >= 0; k--) VpCurve(s.x_array.data(), y[k].data(), &s.ng, k);
}

// The phase-space window plots single-precision copies of the positions. They are made when
// the window is painted, after the step has moved, removed and injected its particles, so that
// an iconified window costs the run nothing.
void single_positions(void* run) {
  Sim& s = *static_cast<Sim*>(run);
  for (int isp = 0; isp < s.nsp; isp++) {
    const double* x = s.x[isp].data();
    float* xd = s.xd[isp].data();
    for (int i = 0; i < s.np[isp]; i++) xd[i] = static_cast<float>(x[i]);
  }
}

// Rows that always exist, and those of the field solve.
void basic_windows(Sim& s) {
  float* t = s.t_array.data();
  float* x = s.x_array.data();
  const float density = (s.nc2p / s.area) / s.dx;  // node count to density [m^-3]
  window("Number(t)", "Time", 100, 400, automatic(), automatic());
  species_curves(s, t, s.np_hist, &s.hist_hi);
  window("Density n(x)", "X", 600, 500, range(0, s.length), automatic(density));
  species_curves(s, x, s.srho, &s.ng);
  if (s.field == 0) return;
  window("E field(x)", "X", 500, 10, range(0, s.length), automatic());
  VpCurve(x, s.e.data(), &s.ng, 3);
  window("Potential(x)", "X", 400, 300, range(0, s.length), automatic());
  VpCurve(x, s.phi.data(), &s.ng, 4);
  window("LHS Potential(t)", "Time", 700, 400, automatic(), automatic());
  VpCurve(t, s.com_phi_hist[0].data(), &s.hist_hi, 4);
  window("RHS Potential(t)", "Time", 500, 400, automatic(), automatic());
  VpCurve(t, s.com_phi_hist[1].data(), &s.hist_hi, 4);
}

// Full diagnostics: phase space, wall fluxes, temperatures and moments, circuit and wall
// charge.
void full_windows(Sim& s) {
  float* t = s.t_array.data();
  float* x = s.x_array.data();
  const float speed = s.dx / s.dt;  // cells per step to m/s
  window("Vx-X Phase Space", "X", 300, 10, range(0, s.length, s.dx),
         range(-s.vxscale, s.vxscale, speed));
  species_points(s, s.xd, s.vx);
  vanplot::VpRefresh(single_positions, &s);
  window("LHS Flux(t)", "Time", 100, 400, automatic(), automatic());
  species_curves(s, t, s.F_hist, &s.hist_hi);
  window("LHS Energy Flux(t)", "Time", 100, 400, automatic(), automatic());
  species_curves(s, t, s.Eflhs_hist, &s.hist_hi);
  window("RHS Flux(t)", "Time", 100, 400, automatic(), automatic());
  species_curves(s, t, s.F_histRHS, &s.hist_hi);
  window("RHS Energy Flux(t)", "Time", 100, 400, automatic(), automatic());
  species_curves(s, t, s.Efrhs_hist, &s.hist_hi);
  if (s.T_diag != 0) {
    window("T(t)", "Time", 100, 400, automatic(), automatic());
    species_curves(s, t, s.Tx_hist, &s.hist_hi);
    window("Tpar-Tperp(t)", "Time", 100, 400, automatic(), automatic());
    species_curves(s, t, s.T_dif_hist, &s.hist_hi);
    window("Vx(t)", "Time", 100, 500, automatic(), automatic(speed));
    species_curves(s, t, s.Vxt, &s.hist_hi);
    window("T_par-T_perp(x)", "X", 600, 500, range(0, s.length), automatic());
    species_curves(s, x, s.T_dif_ave_show, &s.ng);
    if (s.ccc > 1) {
      window("T_01(t)", "Time", 100, 400, automatic(), automatic());
      VpCurve(t, s.Teq.data(), &s.hist_hi, 2);
    }
  }
  window("rho(x)", "X", 400, 100, range(0, s.length), automatic());
  VpCurve(x, s.rho.data(), &s.ng, 2);
  window("Vx(x)", "X", 600, 500, range(0, s.length), automatic(speed));
  species_curves(s, x, s.Vx, &s.ng);
  window("T_simult.(x)", "X", 600, 500, range(0, s.length), automatic());
  species_curves(s, x, s.Tx, &s.ng);
  if (s.extc != 0.0f) {
    window("Current(t)", "Time", 600, 400, automatic(), automatic());
    VpCurve(t, s.com_cur_hist.data(), &s.hist_hi, 4);
  }
  window("Wall Charge(t)", "Time", 600, 200, automatic(), automatic());
  species_curves(s, t, s.jwall_hist, &s.hist_hi);
}

// Distribution functions: wall energy distributions per species, the energy and parallel
// velocity distributions of each spatial window, and the angle of incidence.
void distribution_windows(Sim& s) {
  const int n = s.nsp;
  const std::vector<std::string>& title = s.display.titles;
  // left wall, then right wall
  fmat* wall[2] = {&s.fe, &s.feR};
  for (int side = 0; side < 2; side++)
    for (int isp = 0; isp < n; isp++) {
      window(title[side * n + isp].c_str(), "E", 650, 350,
             range(s.Escale[isp] * s.e_array[isp][0],
                   s.Escale[isp] * s.e_array[isp][s.nbin[isp] - 1], s.Escale[isp]),
             automatic());
      VpCurve(s.e_array[isp].data(), (*wall[side])[isp].data(), &s.nbin[isp], isp);
    }
  for (int isp = 0; isp < n; isp++)
    for (int w = 0; w < s.NDP; w++) {
      window(title[2 * n + isp].c_str(), "E", 650, 350,
             range(s.Escale[isp] * s.emin[isp], s.Escale[isp] * s.e_array[isp][s.nbin[isp] - 1],
                   s.Escale[isp]),
             automatic());
      VpCurve(s.e_array[isp].data(), s.fe_mid_show[isp][w].data(), &s.nbin[isp], isp);
    }
  for (int isp = 0; isp < n; isp++)
    for (int w = 0; w < s.NDP; w++) {
      window(title[3 * n + isp].c_str(), "v", 650, 350,
             range(s.vscale * s.vx_min[isp], s.vscale * s.fvx_array[isp][s.nbin_fvx[isp] - 1],
                   s.vscale),
             automatic());
      VpCurve(s.fvx_array[isp].data(), s.f_vpar_show[isp][w].data(), &s.nbin_fvx[isp], isp);
    }
  window("f(theta)", "Theta", 600, 350, range(0, 90, static_cast<float>(deg_per_rad)), automatic());
  species_curves(s, s.th_array, s.ftheta, s.nbin);
}

// Energies and the velocity phase space of magnetised or colliding runs.
void energy_windows(Sim& s) {
  float* t = s.t_array.data();
  window("Ave. Kinetic Energy(t) [eV]", "Time", 500, 200, automatic(), automatic(), "linlog");
  species_curves(s, t, s.kes_hist, &s.hist_hi);
  if (s.field != 0) {
    window("Field Energy(t) [eV]", "Time", 650, 400, automatic(), automatic(), "linlog");
    VpCurve(t, s.ese_hist.data(), &s.hist_hi, 4);
  }
  if (s.bmag > 0 || s.Nnum != 0) {
    const float speed = s.dx / s.dt;
    window("Vy-Vx Phase Space", "Vx", 400, 10, range(-s.vxscale, s.vxscale, speed),
           range(-s.vxscale, s.vxscale, speed));
    species_points(s, s.vx, s.vy);
  }
}

// Time-averaged profiles, neutral profiles and rates, the local histories of the spectra and
// the spectra themselves.
void averaged_windows(Sim& s) {
  float* x = s.x_array.data();
  float* lt = s.Local_t_array.data();
  const float density = (s.nc2p / s.area) / s.dx;
  const float speed = s.dx / s.dt;
  if (s.field != 0) {
    window("Time Ave. E field(x)", "X", 10, 500, range(0, s.length), automatic());
    VpCurve(x, s.e_ave_show.data(), &s.ng, 3);
    window("Time Ave. Potential(x)", "X", 400, 300, range(0, s.length), automatic());
    VpCurve(x, s.phi_ave_show.data(), &s.ng, 4);
  }
  window("Time Ave. Density n(x)", "X", 600, 500, range(0, s.length), automatic(density));
  species_curves(s, x, s.srho_ave_show, &s.ng);
  window("Time Ave. Vx(x)", "X", 600, 500, range(0, s.length), automatic(speed));
  species_curves(s, x, s.Vx_ave_show, &s.ng);
  if (s.bmag > 0) {
    window("Time Ave. Vpar(x)", "X", 600, 500, range(0, s.length), automatic(speed));
    species_curves(s, x, s.Vpar_ave_show, &s.ng);
  }
  window("T(x)", "X", 600, 500, range(0, s.length), automatic());
  species_curves(s, x, s.Tx_ave_show, &s.ng);
  window("q_x_heat(x)", "X", 600, 500, range(0, s.length), automatic());
  species_curves(s, x, s.Qh_ave_show, &s.ng);
  window("q_x_total(x)", "X", 600, 500, range(0, s.length), automatic());
  species_curves(s, x, s.Qtot_ave_show, &s.ng);
  if (s.Nnum != 0) {
    window("Neutral density", "X", 600, 500, range(0, s.length), automatic());
    gas_curves(s, s.Nneut);
    window("Neutral temperature", "X", 600, 500, range(0, s.length), automatic());
    gas_curves(s, s.Tneutshow);
    if (s.ecollisional != 0) {
      window("Ionization Profile(x)", "X", 100, 500, range(0, s.length), automatic());
      gas_curves(s, s.ionrate);
      window("Excitation Profile(x)", "X", 200, 450, range(0, s.length), automatic());
      gas_curves(s, s.extrate);
    }
    if (s.icollns != 0) {
      window("Charge X Profile(x)", "X", 300, 550, range(0, s.length), automatic());
      gas_curves(s, s.chrgxrate);
    }
  }
  window("Local RHS Potential(t)", "Time", 300, 550, automatic(), automatic());
  VpCurve(lt, s.phi_hist[1].data(), &s.thist_hi, 3);
  window("Local LHS Potential(t)", "Time", 300, 550, automatic(), automatic());
  VpCurve(lt, s.phi_hist[0].data(), &s.thist_hi, 3);
  if (s.field != 0) {
    window("Mag of RHS V(f)", "Freq", 100, 250, automatic(), automatic(), "linlog");
    VpCurve(s.f_array.data(), s.mphi_fft.data(), &s.freq_hi, 4);
    window("Mag of LHS V(f)", "Freq", 100, 250, automatic(), automatic(), "linlog");
    VpCurve(s.f_array.data(), s.phi_fft.data(), &s.freq_hi, 4);
  }
  if (s.extc != 0.0f) {
    window("Local Current(t)", "Time", 300, 550, automatic(), automatic());
    VpCurve(lt, s.cur_hist.data(), &s.thist_hi, 3);
    window("Mag of I(f)", "Freq", 100, 250, automatic(), automatic(), "linlog");
    VpCurve(s.f_array.data(), s.cur_fft.data(), &s.freq_hi, 4);
  }
}

// The titles of the per-species distribution windows, made once: the windows keep them by
// reference. Four per species: left wall, right wall, window energy, window velocity.
void make_titles(Sim& s) {
  static const char* const formats[4] = {"f(E)_L %d", "f(E)_R %d", "f(E) Mid %d", "f(v) Mid %d"};
  std::vector<std::string>& titles = s.display.titles;
  titles.clear();
  for (const char* f : formats)
    for (int isp = 0; isp < s.nsp; isp++) {
      char text[32];
      std::snprintf(text, sizeof text, f, isp + 1);
      titles.emplace_back(text);
    }
}

// The Save button of the control panel: the whole state, as a dump between two steps.
void save_state(const char* file, void* run) { Dump(*static_cast<Sim*>(run), file); }

}  // namespace

void InitWindows(Sim& s, int argc, char** argv) {
  vanplot::VpInit(argc, argv, &s.t);
  vanplot::VpSave(save_state, &s);
  basic_windows(s);
  if (s.slow == 0) return;
  make_titles(s);
  full_windows(s);
  distribution_windows(s);
  energy_windows(s);
  if (s.nfft != 0) averaged_windows(s);
}

}  // namespace tesmo
