// Storage of the run, created once with its final sizes right after the derived parameters;
// the species count is doubled here to give every species its twin for reflected particles.
#include <unistd.h>

#include <cstdio>
#include <new>

#include "driver/ardun.h"
#include "particles/particles.h"

namespace tesmo {

namespace {

// assign sets both length and contents, so calling this on a filled array resizes and clears it.
// The pointer type inside the braces picks the overload, so float and int arrays cannot share one
// list.
void zeros(int n, std::initializer_list<fvec*> list) {
  for (fvec* v : list) v->assign(n, 0.0f);
}
void zeros(int n, std::initializer_list<ivec*> list) {
  for (ivec* v : list) v->assign(n, 0);
}
void zeros(int rows, int n, std::initializer_list<fmat*> list) {
  for (fmat* v : list) v->assign(rows, fvec(n, 0.0f));
}

void species_arrays(Sim& s) {
  const int n = s.nsp;
  zeros(n, {&s.fr_E, &s.jwall, &s.qm, &s.q, &s.m, &s.Escale, &s.Tscale, &s.Fscale, &s.F_temp,
            &s.F_tempRHS, &s.FLHS, &s.FRHS, &s.gridref_r, &s.gridref_r0, &s.gridref_rsramp,
            &s.gridref_l, &s.gridref_l0, &s.gridref_lsramp});
  zeros(n, {&s.np, &s.nstep, &s.wt, &s.ht_sp, &s.dinj, &s.i_t, &s.inject, &s.Nsec});
  zeros(n, s.ng, {&s.srho});
  zeros(n, 2, {&s.enter, &s.vnpart, &s.vnperpt, &s.vnpar0, &s.vnperp0});
  zeros(n, NTABLE, {&s.parvell, &s.parvelr});
  zeros(n, {&s.vpart, &s.vpar0, &s.vperpt, &s.vperp0});
}

void source_arrays(Sim& s) {
  const int n = s.nsp;
  // vspart is created under either option, so a run with ccc set and sourcD zero still gets it,
  // without the other source arrays.
  if (s.sourcD != 0 || s.ccc != 0) zeros(n, {&s.vspart});
  if (s.sourcD != 0) zeros(n, {&s.vspar0, &s.vsperpt, &s.vsperp0, &s.Src_con, &s.Stemp});
  if (s.sourcD != 0 && s.ht > 0) zeros(n, {&s.heat});
  if (s.sourcD == 4) {
    s.totalLen.assign(s.ng, 0.0);
    s.kLen.assign(s.ng, 0.0);
    s.phi_six.resize(s.ng);
    for (int j = 0; j < s.ng; j++) s.phi_six[j] = pt{j, 0.0};
  }
  if (s.sourcD1 != 0)
    zeros(n, {&s.vspart1, &s.vspar01, &s.vsperpt1, &s.vsperp01, &s.Src_con1, &s.Stemp1});
  if (s.sourcD1 != 0 && s.ht1 > 0) zeros(n, {&s.heat1});
}

void field_and_collision_arrays(Sim& s) {
  const int n = s.nsp;
  if (s.field != 0) zeros(n, s.ng, {&s.av_e});
  if (s.Ey_flag == 1) zeros(n, {&s.Ey, &s.E1y});
  if (s.bmag > 0) {
    zeros(n, {&s.tkv, &s.tx, &s.tz, &s.sx, &s.sz});
    zeros(n, {&s.count_max});
  }
  if (s.ccc != 0) {
    // cell lists of the Coulomb pairing grow as particles are sorted into them
    s.Ldav.assign(s.ccc, imat(s.nc));
    zeros(s.ccc, {&s.pp, &s.LL, &s.Z, &s.miu});
  }
  if (s.Nnum != 0) {
    zeros(s.Nnum, s.ng, {&s.Nneut, &s.Tneut});
    if (s.slow) zeros(s.Nnum, s.ng, {&s.Tneutshow});
    if (s.ecollisional != 0) {
      zeros(3, s.Nnum, {&s.sctane});
      zeros(s.Nnum, {&s.Nexel});
    }
    if (s.icollns != 0) zeros(s.Nnum, s.Nnum, {&s.nimiu, &s.sctang});
  }
  s.srf.assign(n, ivec(2, 0));
  s.secsp.assign(n, ivec(3, 0));
  s.sectype.assign(n, ivec(3, 0));
  s.injtype.assign(n, imat(3, ivec(2, 0)));
  for (fcube* c : {&s.seec, &s.Tseec, &s.Ew, &s.E0}) c->assign(n, fmat(3, fvec(2, 0.0f)));
}

void diagnostic_arrays(Sim& s) {
  const int n = s.nsp;
  // The full block below already creates the Ef_flag set, Tx and the qtp == 3 set, so the smaller
  // blocks are skipped when full holds. Vxef, Vyef and Vzef are created only in the qtp > 2 block,
  // which a qtp of 3 enters as well.
  const bool full = s.slow || s.stopfl;
  if (!full && s.Ef_flag)
    zeros(n, {&s.Eflhs, &s.Eflhs_temp, &s.Efrhs, &s.Efrhs_temp, &s.Tlhs, &s.Tlhs_temp, &s.Trhs,
              &s.Trhs_temp, &s.Qwscale});
  if (!full && s.qtp > 2) {
    zeros(s.ng, {&s.Vxef, &s.Vyef, &s.Vzef});
    zeros(n, s.ng, {&s.Tx});
  }
  if (!full && s.qtp == 3) {
    zeros(n, s.ng, {&s.Vpar, &s.Qtot, &s.Qh});
    zeros(n, {&s.Qscale});
  }
  if (full) {
    zeros(n, s.ng, {&s.Vx, &s.Vpar, &s.Vy, &s.Vz, &s.Tx, &s.Qh, &s.Qtot, &s.T_dif});
    zeros(n, {&s.Qscale, &s.Qwscale, &s.emin, &s.de, &s.dtheta, &s.Eflhs, &s.Eflhs_temp, &s.Efrhs,
              &s.Efrhs_temp, &s.Tlhs, &s.Tlhs_temp, &s.Trhs, &s.Trhs_temp, &s.de_fvx, &s.vx_min});
    zeros(n, {&s.nbin, &s.nbin_fvx});
    if (s.ecollisional != 0) zeros(s.Nnum, s.ng, {&s.ionrate, &s.extrate});
    if (s.icollns != 0) zeros(s.Nnum, s.ng, {&s.chrgxrate});
  }
  const int H = s.HISTMAX;
  zeros(H, {&s.t_array, &s.com_cur_hist});
  zeros(2, H, {&s.com_phi_hist});
  zeros(n, H, {&s.np_hist, &s.F_hist, &s.F_histRHS, &s.gridref_r_hist, &s.gridref_l_hist});
  if (full || s.Ef_flag) {
    zeros(n, H, {&s.Eflhs_hist, &s.Efrhs_hist, &s.Tlhs_hist, &s.Trhs_hist});
    zeros(s.Nnum, {&s.Halhs, &s.Harhs, &s.Halhs_temp, &s.Harhs_temp});
    zeros(s.Nnum, H, {&s.Halhs_hist, &s.Harhs_hist});
  }
  if (full) {
    zeros(H, {&s.ese_hist, &s.Teq});
    zeros(n, H, {&s.kes_hist, &s.jwall_hist, &s.Tx_hist, &s.T_dif_hist, &s.Vxt});
  }
  if (s.nfft != 0) {
    zeros(n, s.ng,
          {&s.srho_ave, &s.srho_ave_show, &s.Vx_ave, &s.Vx_ave_show, &s.Vpar_ave, &s.Vpar_ave_show,
           &s.Tx_ave, &s.Tx_ave_show, &s.Qh_ave, &s.Qh_ave_show, &s.Qtot_ave, &s.Qtot_ave_show,
           &s.T_dif_ave, &s.T_dif_ave_show});
    zeros(s.ng, {&s.phi_ave, &s.phi_ave_show, &s.e_ave, &s.e_ave_show});
    zeros(s.nfft, {&s.f_array, &s.cur_hist, &s.Local_t_array, &s.cur_fft, &s.phi_fft, &s.mphi_fft});
    // Entry k is k times df: with df = 0.5 the axis runs 0, 0.5, 1.0 and ends at (nfft - 1) * df.
    for (int k = 0; k < s.nfft; k++) s.f_array[k] = k * s.df;
    zeros(2, s.nfft, {&s.phi_hist});
  }
}

// Bytes the arrays created here will take, from the doubled species count n.
double storage_bytes(const Sim& s, int n) {
  // ng and HISTMAX become doubles so that the products below are formed in floating point and
  // cannot overflow an int.
  const double f = sizeof(float), ng = s.ng, H = s.HISTMAX;
  // Position, three velocities and c_omt, plus xd under the same condition as in particle_arrays;
  // the two must change together. With 8-byte double and 4-byte float and int this is 24 bytes, or
  // 28 with xd, so 4 species of 1000000 slots take 96 MB or 112 MB.
  const double per_particle = sizeof(double) + 3 * f + sizeof(int) + (s.slow || s.dwindow ? f : 0);
  // The counts 24 and 16 are fixed whichever options are on, so the result is an estimate and not
  // a sum over the arrays really created.
  double per_species = 2.0 * NTABLE * f           // injection velocity tables
                       + s.MAXLEN * per_particle  // particle arrays
                       + 24 * ng * f              // node families
                       + 16 * H * f;              // histories
  const double cell_lists = s.ccc > 0 ? static_cast<double>(s.ccc) * s.nc * sizeof(ivec) : 0.0;
  return n * per_species + 3.0 * NTABLE * f + 16 * ng * f + 8.0 * s.nfft * f + 4 * H * f +
         cell_lists;
}

void particle_arrays(Sim& s) {
  const int n = s.nsp;
  // Memory can still run out after check_storage has passed, since that only compares an estimate
  // with a limit; the failure is then reported as Fatal, like a refused size.
  try {
    s.x.assign(n, dvec(s.MAXLEN, 0.0));
    zeros(n, s.MAXLEN, {&s.vx, &s.vy, &s.vz});
  } catch (const std::bad_alloc&) {
    throw Fatal("START: x, v malloc failed");
  }
  s.c_omt.assign(n, ivec(s.MAXLEN, 0));
  if (s.slow || s.dwindow) zeros(n, s.MAXLEN, {&s.xd});
}

}  // namespace

void check_storage(const Sim& s, double bytes) {
  double limit = s.limits.storage;
  // A limit that is zero, negative or NaN falls back to the machine's physical memory, pages times
  // page size: 4194304 pages of 4096 bytes give 16 GiB.
  if (!(limit > 0))
    limit =
        static_cast<double>(sysconf(_SC_PHYS_PAGES)) * static_cast<double>(sysconf(_SC_PAGESIZE));
  if (bytes <= limit) return;
  const double GiB = 1024.0 * 1024.0 * 1024.0;
  char msg[256];
  std::snprintf(msg, sizeof msg,
                "START: the arrays of this run would take %.3g GiB, more than the memory "
                "available (check nsp, nc, MAXLEN, nfft, HISTMAX and the bins)",
                bytes / GiB);
  throw Fatal(msg);
}

// Both limits are tested before the first allocation, so a refused run leaves s unchanged. Only
// then is nsp doubled, and the helpers size their arrays from the new value.
void alsp(Sim& s) {
  // nsp still holds the undoubled count here, hence the factor 2 in both checks.
  check_storage(s, storage_bytes(s, 2 * s.nsp));
  // MAXLEN is converted first, so the whole product is formed in double: 2000000 slots and 3
  // species give 12000000.
  const double slots = static_cast<double>(s.MAXLEN) * 2 * s.nsp;
  if (s.limits.particles > 0 && slots > s.limits.particles) {
    char msg[160];
    std::snprintf(msg, sizeof msg,
                  "START: MAXLEN for every species makes %.9g particle slots, more than the %.9g "
                  "this run allows",
                  slots, s.limits.particles);
    throw Fatal(msg);
  }
  s.x_array.resize(s.ng);
  for (int j = 0; j < s.ng; j++) s.x_array[j] = j * s.dx;
  // This must stay ahead of the helper calls and run once, since a second pass through alsp would
  // double the count again.
  s.nsp = 2 * s.nsp;  // every species gets a twin for its reflected particles
  zeros(s.ng, {&s.phi, &s.rho, &s.e});
  species_arrays(s);
  source_arrays(s);
  field_and_collision_arrays(s);
  diagnostic_arrays(s);
  particle_arrays(s);
}

}  // namespace tesmo
