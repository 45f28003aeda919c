// Every item of a run's state that the next step depends on and that a dump's layout cannot
// hold exactly, in the order of the companion state file. One list serves the writer and the
// reader, so that the two cannot disagree; each item names its checks for the reader.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>

#include "driver/ardun.h"

namespace tesmo {

// The check of a real value: none (a diagnostic sum may hold what its data file then shows),
// or finite and within lo..hi.
struct Bounds {
  bool checked;
  double lo, hi;
};
inline constexpr double Inf = std::numeric_limits<double>::infinity();
inline constexpr Bounds AnyValue{false, 0, 0};
inline constexpr Bounds FiniteValue{true, -Inf, Inf};
inline constexpr Bounds NonNegative{true, 0, Inf};
inline constexpr Bounds Fraction{true, 0, 1};  // a probability, a carried part of a test

// A visitor V offers, for a name, a value and its checks:
//   whole(name, int&, lo, hi)        an integer within lo..hi
//   flag(name, bool&)
//   real(name, float& | double&, bounds)
//   words(name, uint32_t*, n)
//   array(name, vector | matrix | cube, bounds)  of the shape the run holds
//   shaped(name, container, {extents}, bounds)  made on first use: of these extents
//   fixed(name, float*, n, bounds)   a plain array of n values
//   particles()                      every species' particles
// and `reading`, true when the values go into the run.
template <class V>
void state_items(Sim& s, Carry& c, V& v) {
  constexpr Bounds Finite = FiniteValue, Any = AnyValue;
  const auto nsp = static_cast<std::size_t>(s.nsp);
  // ---- the run as a whole ----
  v.real("t", s.t, Finite);
  v.whole("tstep", s.tstep, 0, 2048000000);
  v.words("rng.mt", s.rng.mt, Mt19937::N);
  v.whole("rng.mti", s.rng.mti, 0, Mt19937::N);
  v.whole("run.next_dump", c.next_dump, 0, INT_MAX);
  v.whole("run.next_dat", c.next_dat, 0, INT_MAX);
  v.whole("stop.nlast", s.nlast, 0, INT_MAX);
  v.whole("stop.stopfl", s.stopfl, 0, INT_MAX);
  v.whole("stop.slow", s.slow, 0, 1);
  v.whole("stop.settled", c.settled, 0, 1);
  v.whole("stop.end", c.settled_end, INT_MIN, INT_MAX);

  // ---- particles and walls ----
  v.particles();
  v.array("jwall", s.jwall, Finite);
  v.array("av_e", s.av_e, Finite);
  v.flag("walls.first", s.walls.first);
  // the carry-overs exist once the first boundary pass has set them up
  const std::size_t walls_made = s.walls.first ? 0 : 1;
  v.shaped("walls.extra", s.walls.extra, {walls_made * nsp, walls_made * 2}, Finite);

  // ---- fields and circuit ----
  v.array("phi", s.phi, Finite);
  v.array("e", s.e, Finite);
  v.real("sigma", s.sigma, Finite);
  v.real("oldsigma", s.oldsigma, Finite);
  v.real("extq", s.extq, Finite);
  v.real("extq_1", s.extq_1, Finite);
  v.real("extq_2", s.extq_2, Finite);
  v.real("extq_3", s.extq_3, Finite);

  // ---- volume sources and the time table ----
  v.array("Stemp", s.Stemp, Finite);
  v.array("Stemp1", s.Stemp1, Finite);
  v.flag("srctab.first", s.srctab.first);
  // the table holds a row at least once it is read, and nothing before (its row and factor
  // follow from the step count at the next step)
  v.whole("srctab.nrow", s.srctab.nrow, s.srctab.first ? 0 : 1, s.srctab.first ? 0 : INT_MAX);
  const auto rows = static_cast<std::size_t>(s.srctab.nrow);
  v.shaped("srctab.tsrc", s.tsrc, {rows}, Finite);
  v.shaped("srctab.hfsrc", s.hfsrc, {rows}, Finite);

  // ---- neutral collisions: first-call constants and carry-overs ----
  Sim::CollisionState& m = s.mccs;
  v.flag("mcc.init_flag", m.init_flag);
  v.fixed("mcc.Nmax", m.Nmax, 3, NonNegative);
  v.fixed("mcc.max_sigmav_e", m.max_sigmav_e, 3, NonNegative);
  v.fixed("mcc.max_sigmav_i", &m.max_sigmav_i[0][0], 9, NonNegative);
  v.fixed("mcc.col_prob_e", m.col_prob_e, 3, Fraction);
  v.fixed("mcc.col_prob_i", &m.col_prob_i[0][0], 9, Fraction);
  v.fixed("mcc.ecol_extra", m.ecol_extra, 3, Fraction);
  v.fixed("mcc.icol_extra", &m.icol_extra[0][0], 9, Fraction);
  v.fixed("mcc.ecol_extra_twin", m.ecol_extra_twin, 3, Fraction);
  v.fixed("mcc.icol_extra_twin", &m.icol_extra_twin[0][0], 9, Fraction);

  // ---- diagnostics: counters, histories, spectra, averages, windows, distributions ----
  v.whole("interval", s.interval, 1, INT_MAX);
  v.whole("hist_hi", s.hist_hi, 0, s.HISTMAX);
  v.whole("thist_hi", s.thist_hi, 0, s.nfft);
  v.whole("hists.count", s.hists.count, 1, s.interval);
  v.whole("hists.nrftcount", s.hists.nrftcount, 0, s.nfft);
  v.shaped("hists.jtemp", s.hists.jtemp, {nsp}, Any);
  // the charge total of the histories exists once full diagnostics took their first sample
  bool total_made = !s.hists.jtotal.empty();
  v.flag("hists.jtotal_made", total_made);
  v.shaped("hists.jtotal", s.hists.jtotal, {total_made ? nsp : 0}, Any);
  for (auto [name, h] : {std::pair{"t_array", &s.t_array},
                         {"Teq", &s.Teq},
                         {"com_cur_hist", &s.com_cur_hist},
                         {"ese_hist", &s.ese_hist},
                         {"cur_hist", &s.cur_hist},
                         {"Local_t_array", &s.Local_t_array},
                         {"cur_fft", &s.cur_fft},
                         {"phi_fft", &s.phi_fft},
                         {"mphi_fft", &s.mphi_fft},
                         {"phi_ave", &s.phi_ave},
                         {"phi_ave_show", &s.phi_ave_show},
                         {"e_ave", &s.e_ave},
                         {"e_ave_show", &s.e_ave_show},
                         {"F_temp", &s.F_temp},
                         {"F_tempRHS", &s.F_tempRHS},
                         {"FLHS", &s.FLHS},
                         {"FRHS", &s.FRHS},
                         {"Eflhs_temp", &s.Eflhs_temp},
                         {"Efrhs_temp", &s.Efrhs_temp},
                         {"Eflhs", &s.Eflhs},
                         {"Efrhs", &s.Efrhs},
                         {"Tlhs_temp", &s.Tlhs_temp},
                         {"Trhs_temp", &s.Trhs_temp},
                         {"Tlhs", &s.Tlhs},
                         {"Trhs", &s.Trhs},
                         {"Halhs_temp", &s.Halhs_temp},
                         {"Harhs_temp", &s.Harhs_temp},
                         {"Halhs", &s.Halhs},
                         {"Harhs", &s.Harhs}})
    v.array(name, *h, Any);
  for (auto [name, h] : {std::pair{"np_hist", &s.np_hist},
                         {"F_hist", &s.F_hist},
                         {"F_histRHS", &s.F_histRHS},
                         {"gridref_l_hist", &s.gridref_l_hist},
                         {"gridref_r_hist", &s.gridref_r_hist},
                         {"Eflhs_hist", &s.Eflhs_hist},
                         {"Efrhs_hist", &s.Efrhs_hist},
                         {"Tlhs_hist", &s.Tlhs_hist},
                         {"Trhs_hist", &s.Trhs_hist},
                         {"com_phi_hist", &s.com_phi_hist},
                         {"Halhs_hist", &s.Halhs_hist},
                         {"Harhs_hist", &s.Harhs_hist},
                         {"jwall_hist", &s.jwall_hist},
                         {"kes_hist", &s.kes_hist},
                         {"Tx_hist", &s.Tx_hist},
                         {"T_dif_hist", &s.T_dif_hist},
                         {"Vxt", &s.Vxt},
                         {"phi_hist", &s.phi_hist},
                         {"srho_ave", &s.srho_ave},
                         {"srho_ave_show", &s.srho_ave_show},
                         {"Vx_ave", &s.Vx_ave},
                         {"Vx_ave_show", &s.Vx_ave_show},
                         {"Vpar_ave", &s.Vpar_ave},
                         {"Vpar_ave_show", &s.Vpar_ave_show},
                         {"Tx_ave", &s.Tx_ave},
                         {"Tx_ave_show", &s.Tx_ave_show},
                         {"Qh_ave", &s.Qh_ave},
                         {"Qh_ave_show", &s.Qh_ave_show},
                         {"Qtot_ave", &s.Qtot_ave},
                         {"Qtot_ave_show", &s.Qtot_ave_show},
                         {"T_dif_ave", &s.T_dif_ave},
                         {"T_dif_ave_show", &s.T_dif_ave_show},
                         {"fe", &s.fe},
                         {"feR", &s.feR},
                         {"ftheta", &s.ftheta},
                         {"ionrate", &s.ionrate},
                         {"extrate", &s.extrate},
                         {"chrgxrate", &s.chrgxrate}})
    v.array(name, *h, Any);
  for (auto [name, h] : {std::pair{"fe_mid", &s.fe_mid},
                         {"fe_mid_ave", &s.fe_mid_ave},
                         {"fe_mid_show", &s.fe_mid_show},
                         {"f_vpar", &s.f_vpar},
                         {"f_vpar_ave", &s.f_vpar_ave},
                         {"f_vpar_show", &s.f_vpar_show}})
    v.array(name, *h, Any);
  v.real("phit1", s.phit1, Any);
  v.real("phit2", s.phit2, Any);
  v.real("phi_av0", s.phi_av0, Any);
  v.real("phi_av05", s.phi_av05, Any);

  // ---- the movie: its moment switch, window and sums ----
  // the moment set is the deck's, or one of those a movie switches between around its windows
  v.whole("qtp", s.qtp, 0, 4);
  Sim::MovieState& mv = s.movie;
  v.flag("movie.first", mv.first);
  // steps since the last frame: a window of mflag steps starts mvstep steps after one ends
  v.whole("movie.nstp", mv.nstp, 0, std::max(s.mvstep, 0) + std::max(s.mflag, 0));
  v.whole("movie.mt", mv.mt, 0, std::max(s.mflag, 0));
  if (!mv.first) {
    const auto ng = static_cast<std::size_t>(s.ng);
    if (V::reading) mv.outt.resize(6);
    for (int k = 0; k < 6; k++) v.shaped("movie.outt", mv.outt[k], {k < 5 ? nsp : 1, ng}, Any);
  }
}

}  // namespace tesmo
