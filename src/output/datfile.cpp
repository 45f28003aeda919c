// Diagnostic data files: the time-averaged profiles, the long histories, the wall and window
// distribution functions and the potential spectra of a full-diagnostics run, or the short
// history table of a fast run, as plain text. Each block goes into the combined file and, when
// the output mode asks for it, also into a file of its own.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "driver/ardun.h"
#include "output/filenames.h"
#include "output/outfile.h"
#include "output/output.h"

namespace tesmo {

namespace {

// printf-style appending to a block's text.
__attribute__((format(printf, 2, 3))) void add(std::string& out, const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  out.append(buf, static_cast<size_t>(n));
}

double d(float v) { return static_cast<double>(v); }

// Writes a whole file; a file that cannot be created is reported and the run goes on without
// it. A write that fails (a full disk, a file-size limit) leaves the earlier file in place.
void write_file(Sim& s, const std::string& name, const std::string& text) {
  AtomicFile f(name, s.dargv2);
  if (!f.stream()) {
    std::printf("Data file: open of file %s failed.\n", name.c_str());
    return;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), f.stream()) == text.size();
  if (!written || !f.commit()) {
    std::printf("Data file: write of file %s failed; an earlier file of that name is kept.\n",
                name.c_str());
    s.run.output_failures++;
  }
}

// ---- block 1: profiles of every species at the nodes ----

void profiles(const Sim& s, std::string& out) {
  add(out,
      s.T_diag == 0
          ? "t(/dt) = %d, n_grid, V_par (if B>0), V_x, n, T, Qx_tot, Qx_ht, isp=2, ..., Pot., E "
            "(if field>0)\n"
          : "t(/dt) = %d, n_grid, V_par (if B>0), V_x, n, T, Qx_tot, Qx_ht, T_par-T_perp, "
            "isp=2, ..., Pot., E (if field>0)\n",
      s.tstep);
  const int last = s.nsp - 1;
  for (int n = 0; n <= s.nc; n++) {
    add(out, " %d", n);
    for (int isp = 0; isp < s.nsp; isp++) {
      const double Vp = s.Vpar_ave_show[isp][n] * s.dx / s.dt;  // m/s
      const double Vx = s.Vx_ave_show[isp][n] * s.dx / s.dt;
      const double N = s.nc2p * s.srho_ave_show[isp][n] / s.area / s.dx;  // m^-3
      const double T = s.Tx_ave_show[isp][n], Qt = s.Qtot_ave_show[isp][n],
                   Qh = s.Qh_ave_show[isp][n], Td = s.T_dif_ave_show[isp][n];
      if (s.bmag > 0) {
        if (isp != last || s.field != 0) {
          add(out, " %e  %e  %e  %e  %e  %e", Vp, Vx, N, T, Qt, Qh);
          if (s.T_diag) add(out, " %e ", Td);
          if (isp == last) add(out, " %e  %e\n", d(s.phi_ave_show[n]), d(s.e_ave_show[n]));
        } else if (s.T_diag) {
          add(out, " %e  %e  %e  %e  %e  %e  %e\n", Vp, Vx, N, T, Qt, Qh, Td);
        } else {
          add(out, " %e  %e  %e  %e  %e  %e\n", Vp, Vx, N, T, Qt, Qh);
        }
      } else if (isp != last) {
        add(out, "  %e  %e  %e  %e  %e", Vx, N, T, Qt, Qh);
      } else if (s.field != 0) {
        add(out, " %e  %e  %e  %e  %e  %e  %e\n", Vx, N, T, Qt, Qh, d(s.phi_ave_show[n]),
            d(s.e_ave_show[n]));
      } else {
        add(out, " %e  %e  %e  %e  %e\n", Vx, N, T, Qt, Qh);
      }
    }
  }
}

// ---- the end of a history line: probe potentials, field energy, excitation counts ----

// Excitation counts left and right of the source centre of the first gases (at most three);
// every count has two spaces before it, the first one only one when nothing precedes it.
void excitation_tail(const Sim& s, std::string& out, int i, bool spaced_first) {
  const int gases = s.Nnum < 3 ? s.Nnum : 3;
  for (int k = 0; k < gases; k++) {
    add(out, k == 0 && !spaced_first ? " %e" : "  %e", d(s.Halhs_hist[k][i]));
    add(out, "  %e", d(s.Harhs_hist[k][i]));
  }
}

void history_tail(const Sim& s, std::string& out, int i, bool with_energy) {
  const double P1 = s.com_phi_hist[0][i], P2 = s.com_phi_hist[1][i];
  if (s.field == 0) {
    excitation_tail(s, out, i, false);
    add(out, "\n");
    return;
  }
  if (!with_energy) {
    add(out, " %f  %f", P1, P2);
    excitation_tail(s, out, i, true);
    add(out, "\n");
    return;
  }
  // with the field energy the spacing differs for each number of gases
  const double ES = s.ese_hist[i];
  auto L = [&](int k) { return d(s.Halhs_hist[k][i]); };
  auto R = [&](int k) { return d(s.Harhs_hist[k][i]); };
  switch (s.Nnum < 3 ? s.Nnum : 3) {
    case 0:
      add(out, " %f  %f %e\n", P1, P2, ES);
      break;
    case 1:
      add(out, " %f  %f  %e %e %e\n", P1, P2, ES, L(0), R(0));
      break;
    case 2:
      add(out, " %f  %f  %e  %e %e %e  %e\n", P1, P2, ES, L(0), R(0), L(1), R(1));
      break;
    default:
      add(out, " %f  %f  %e  %e  %e %e  %e  %e  %e\n", P1, P2, ES, L(0), R(0), L(1), R(1), L(2),
          R(2));
  }
}

// ---- block 2: long histories ----

void histories(const Sim& s, std::string& out) {
  add(out,
      " t/4_pow_x, N(t), LHS_flux, RHS_flux, LHS_Eflux, RHS_Eflux, LHS_T, RHS_T, T(t), "
      "T_par_perp(t), Vx(t) (if T_diag>1), gridrefl_left(t), gridrefl_right(t), isp=2, ..., "
      "Pot.(1,t), Pot.(2,t), Field_En(t) (if field>0), H_alphaL_1, H_alphaR_1, ..._2, ..._3\n");
  for (int i = 0; i < s.hist_hi; i++) {
    add(out, " %d", i);
    for (int isp = 0; isp < s.nsp; isp++) {
      const int N = static_cast<int>(s.np_hist[isp][i]);
      const double F = s.F_hist[isp][i], FR = s.F_histRHS[isp][i], EL = s.Eflhs_hist[isp][i],
                   ER = s.Efrhs_hist[isp][i], TL = s.Tlhs_hist[isp][i], TR = s.Trhs_hist[isp][i],
                   GL = s.gridref_l_hist[isp][i], GR = s.gridref_r_hist[isp][i];
      if (s.T_diag)
        add(out, " %d  %e  %e  %e  %e  %e  %e  %e  %e  %e  %e  %e", N, F, FR, EL, ER, TL, TR,
            d(s.Tx_hist[isp][i]), d(s.T_dif_hist[isp][i]),
            static_cast<double>(s.Vxt[isp][i] * s.dx / s.dt), GL, GR);
      else
        add(out, " %d  %e  %e  %e  %e  %e  %e  %e  %e ", N, F, FR, EL, ER, TL, TR, GL, GR);
    }
    history_tail(s, out, i, s.T_diag != 0);
  }
}

// ---- block 3: wall and window distributions of one species ----

void energy_distributions(const Sim& s, int isp, std::string& out) {
  add(out, " isp= %d\n", isp);
  add(out, " E, f(E) LHS Wall, f(E) RHS Wall, f1(E), f2(E), ...\n");
  for (int b = 0; b < s.nbin[isp]; b++) {
    const double E = s.Escale[isp] * s.e_array[isp][b];  // eV
    if (s.NDP == 0) {
      add(out, " %e  %e  %e\n", E, d(s.fe[isp][b]), d(s.feR[isp][b]));
      continue;
    }
    add(out, " %e  %e  %e", E, d(s.fe[isp][b]), d(s.feR[isp][b]));
    for (int w = 0; w < s.NDP - 1; w++) add(out, " %e", d(s.fe_mid_show[isp][w][b]));
    add(out, " %e\n", d(s.fe_mid_show[isp][s.NDP - 1][b]));
  }
}

void velocity_distributions(const Sim& s, int isp, std::string& out) {
  add(out, " v, f1(v), f2(v), ...\n");
  for (int b = 0; b < s.nbin_fvx[isp]; b++) {
    add(out, " %e", d(s.vscale * s.fvx_array[isp][b]));  // m/s
    for (int w = 0; w < s.NDP - 1; w++) add(out, " %e", d(s.f_vpar_show[isp][w][b]));
    add(out, " %e\n", d(s.f_vpar_show[isp][s.NDP - 1][b]));
  }
}

// ---- block 4: spectra of the probe potentials ----

void spectra(const Sim& s, std::string& out) {
  add(out, " Freq., Amp_LHS_Pot, Amp_RHS_Pot\n");
  for (int i = 0; i < s.freq_hi; i++)
    add(out, " %e  %e  %e\n", d(s.f_array[i]), d(s.phi_fft[i]), d(s.mphi_fft[i]));
}

// ---- kinds 2 and 3: the short history tables of fast runs ----

void fast_histories(const Sim& s, int kind, std::string& out) {
  add(out, "t(/dt) = %d\n", s.tstep);
  add(out, kind == 2
               ? " t/4_pow_x, N(t), LHS_flux, RHS_flux, LHS_Eflux, RHS_Eflux, LHS_T, RHS_T, "
                 "isp=2, ..., Pot.(1,t), Pot.(2,t) (if field>0), H_alphaL_1, H_alphaR_1, ..._2, "
                 "..._3\n"
               : " t/4_pow_x, N(t), LHS_flux, RHS_flux, isp=2, ..., Pot.(1,t), Pot.(2,t) (if "
                 "field>0)\n");
  for (int i = 0; i < s.hist_hi; i++) {
    add(out, " %d", i);
    for (int isp = 0; isp < s.nsp; isp++) {
      const int N = static_cast<int>(s.np_hist[isp][i]);
      if (kind == 2)
        add(out, " %d  %e  %e  %e  %e  %e  %e", N, d(s.F_hist[isp][i]), d(s.F_histRHS[isp][i]),
            d(s.Eflhs_hist[isp][i]), d(s.Efrhs_hist[isp][i]), d(s.Tlhs_hist[isp][i]),
            d(s.Trhs_hist[isp][i]));
      else
        add(out, " %d  %e  %e", N, d(s.F_hist[isp][i]), d(s.F_histRHS[isp][i]));
    }
    if (kind == 2)
      history_tail(s, out, i, false);
    else if (s.field != 0)
      add(out, " %f  %f\n", d(s.com_phi_hist[0][i]), d(s.com_phi_hist[1][i]));
    else
      add(out, "\n");
  }
}

}  // namespace

void cridatfile(Sim& s, int datfile, const std::string& datfilename,
                const std::string& datfilenameAll, int currNum) {
  // B-NNNNNN-all.dat in the numbered mode, the one file B.dat in every other mode
  const std::string combined = fill_template(datfilenameAll, currNum);
  std::string all;
  if (datfile != 1) {
    fast_histories(s, datfile, all);
    write_file(s, combined, all);
    return;
  }
  const bool numbered = s.origdmp == 3;
  auto block = [&](const char* name, bool own_file, auto&& body) {
    std::string text;
    body(text);
    if (own_file) write_file(s, fill_template(datfilename, currNum, name), text);
    all += text;
  };
  block("block1", numbered || s.origdmp == 5, [&](std::string& t) { profiles(s, t); });
  block("block2", numbered, [&](std::string& t) { histories(s, t); });
  for (int isp = 0; isp < s.nsp; isp++) {
    char a[32], b[32];
    std::snprintf(a, sizeof a, "block3-sp%02da", isp);
    std::snprintf(b, sizeof b, "block3-sp%02db", isp);
    block(a, numbered, [&](std::string& t) { energy_distributions(s, isp, t); });
    if (s.NDP != 0) block(b, numbered, [&](std::string& t) { velocity_distributions(s, isp, t); });
  }
  if (s.field != 0) block("block4", numbered, [&](std::string& t) { spectra(s, t); });
  write_file(s, combined, all);
}

}  // namespace tesmo
