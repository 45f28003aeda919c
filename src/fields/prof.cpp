// Node counts and profile moments: linear (cloud-in-cell) weighting of every particle to its
// two nearest nodes, the wall nodes corrected for the half cell they see, and on request the
// mean velocity, temperature, heat fluxes, parallel flow and anisotropy at the nodes.
#include "driver/ardun.h"
#include "fields/fields.h"

namespace tesmo {

namespace {

// Where the moments of one call go: the species' own mean-velocity arrays for the full sets,
// the shared scratch arrays for the reduced ones.
struct Moments {
  float* mx;
  float* my;
  float* mz;
  float* Tx;
  float* Qh = nullptr;    // null: no heat fluxes (set 4)
  float* Qtot = nullptr;
  float* T_dif = nullptr; // null: no anisotropy (sets 2, 3, 4)
};

// Raw weight sums at the nodes and, with `m`, the weighted velocity sums. A particle on a wall
// takes part in neither.
template <bool WithMeans>
void weigh(Sim& s, int isp, float* rho, const Moments* m) {
  const double* x = s.x[isp].data();
  const float* vx = s.vx[isp].data();
  const float* vy = s.vy[isp].data();
  const float* vz = s.vz[isp].data();
  const double xnc = s.xnc;
  for (int i = s.np[isp] - 1; i >= 0; i--) {
    const double xi = x[i];
    if (!(xi > 0 && xi < xnc)) continue;
    const int c = static_cast<int>(xi);
    const float w = static_cast<float>(xi - c);
    rho[c] += 1 - w;
    rho[c + 1] += w;
    if constexpr (WithMeans) {
      m->mx[c] += vx[i] * (1 - w);
      m->mx[c + 1] += vx[i] * w;
      m->my[c] += vy[i] * (1 - w);
      m->my[c + 1] += vy[i] * w;
      m->mz[c] += vz[i] * (1 - w);
      m->mz[c + 1] += vz[i] * w;
    }
  }
}

// Second pass: the thermal velocity is the particle's velocity less the mean interpolated to
// its position; its square gives the temperature, its flux along x the heat flux.
template <bool Heat, bool Anisotropy>
void thermal(Sim& s, int isp, const Moments& m) {
  const double* x = s.x[isp].data();
  const float* vx = s.vx[isp].data();
  const float* vy = s.vy[isp].data();
  const float* vz = s.vz[isp].data();
  const double xnc = s.xnc;
  for (int i = s.np[isp] - 1; i >= 0; i--) {
    const double xi = x[i];
    if (!(xi > 0 && xi < xnc)) continue;
    const int c = static_cast<int>(xi);
    const float w = static_cast<float>(xi - c);
    const float w0 = 1 - w;
    const float dx = vx[i] - m.mx[c] * w0 - m.mx[c + 1] * w;
    const float dy = vy[i] - m.my[c] * w0 - m.my[c + 1] * w;
    const float dz = vz[i] - m.mz[c] * w0 - m.mz[c + 1] * w;
    const float d2 = dx * dx + dy * dy + dz * dz;
    m.Tx[c] += d2 * w0;
    m.Tx[c + 1] += d2 * w;
    if constexpr (Heat) {
      const float qh = dx * d2;
      const float qt = (vx[i] * vx[i] + vy[i] * vy[i] + vz[i] * vz[i]) * vx[i];
      m.Qh[c] += qh * w0;
      m.Qh[c + 1] += qh * w;
      m.Qtot[c] += qt * w0;
      m.Qtot[c + 1] += qt * w;
    }
    if constexpr (Anisotropy) {
      const float a = dx * dx - (dy * dy + dz * dz) / 2;
      m.T_dif[c] += a * w0;
      m.T_dif[c + 1] += a * w;
    }
  }
}

// The velocity sums become means where the node holds any weight; an empty node has mean 0.
void means(const float* rho, int nc, const Moments& m) {
  for (int j = 0; j <= nc; j++) {
    if (rho[j] <= 1e-10f) {
      m.mx[j] = m.my[j] = m.mz[j] = 0;
    } else {
      m.mx[j] /= rho[j];
      m.my[j] /= rho[j];
      m.mz[j] /= rho[j];
    }
  }
}

// Thermal sums to eV per particle; an empty node has temperature 0.
void normalise_temperature(const Sim& s, int isp, const float* rho, int j, const Moments& m) {
  if (rho[j] <= 1e-10f) {
    m.Tx[j] = 0;
    if (m.T_dif) m.T_dif[j] = 0;
  } else {
    m.Tx[j] *= s.Tscale[isp] / rho[j];
    if (m.T_dif) m.T_dif[j] *= 2 * s.Escale[isp] / rho[j];
  }
}

template <bool Heat, bool Anisotropy>
void moments_pass(Sim& s, int isp, float* rho, const Moments& m) {
  weigh<true>(s, isp, rho, &m);
  means(rho, s.nc, m);
  thermal<Heat, Anisotropy>(s, isp, m);
}

// Full sets 1 and 2: the species' own mean velocities, flow along the field in cells per step.
void full_moments(Sim& s, int isp, int q, float* rho) {
  const int nc = s.nc;
  Moments m{s.Vx[isp].data(), s.Vy[isp].data(), s.Vz[isp].data(), s.Tx[isp].data(),
            s.Qh[isp].data(), s.Qtot[isp].data(), q == 1 ? s.T_dif[isp].data() : nullptr};
  for (float* a : {m.mx, m.my, m.mz, m.Tx, m.Qh, m.Qtot})
    for (int j = 0; j <= nc; j++) a[j] = 0;
  if (m.T_dif)
    for (int j = 0; j <= nc; j++) m.T_dif[j] = 0;
  if (q == 1)
    moments_pass<true, true>(s, isp, rho, m);
  else
    moments_pass<true, false>(s, isp, rho, m);
  float* Vpar = s.Vpar[isp].data();
  const float Qscale = s.Qscale[isp];
  for (int j = nc; j >= 0; j--) {
    if (s.bmag > 0) Vpar[j] = s.sn * m.mz[j] + m.mx[j] * s.cs;
    m.Qtot[j] *= Qscale;
    m.Qh[j] *= Qscale;
    normalise_temperature(s, isp, rho, j, m);
  }
}

// Reduced sets 3 (movie) and 4 (multi-step ionization): shared scratch means; set 3 gives the
// flow along the field in m/s and the heat fluxes, set 4 the temperature alone.
void reduced_moments(Sim& s, int isp, int q, float* rho) {
  const int nc = s.nc;
  Moments m{s.Vxef.data(), s.Vyef.data(), s.Vzef.data(), s.Tx[isp].data()};
  if (q == 3) {
    m.Qh = s.Qh[isp].data();
    m.Qtot = s.Qtot[isp].data();
  }
  for (float* a : {m.mx, m.my, m.mz, m.Tx})
    for (int j = 0; j <= nc; j++) a[j] = 0;
  if (q == 3) {
    for (int j = 0; j <= nc; j++) m.Qh[j] = m.Qtot[j] = 0;
    moments_pass<true, false>(s, isp, rho, m);
  } else {
    moments_pass<false, false>(s, isp, rho, m);
  }
  float* Vpar = q == 3 ? s.Vpar[isp].data() : nullptr;
  for (int j = 0; j <= nc; j++) {
    if (q == 3) {
      Vpar[j] = s.bmag <= 0 ? s.vscale * m.mx[j] : s.vscale * (s.sn * m.mz[j] + m.mx[j] * s.cs);
      m.Qtot[j] *= s.Qscale[isp];
      m.Qh[j] *= s.Qscale[isp];
    }
    normalise_temperature(s, isp, rho, j, m);
  }
}

// Temperature in the cell of a probe from the particles in that cell alone [eV], 0 if empty.
float cell_temperature(const Sim& s, int isp, int cell) {
  const double* x = s.x[isp].data();
  const float* vx = s.vx[isp].data();
  const float* vy = s.vy[isp].data();
  const float* vz = s.vz[isp].data();
  const int n = s.np[isp];
  float sx = 0, sy = 0, sz = 0, count = 0;
  for (int i = 0; i < n; i++)
    if (static_cast<int>(x[i]) == cell) {
      sx += vx[i];
      sy += vy[i];
      sz += vz[i];
      count += 1;
    }
  if (!(count > 0.5f)) return 0;
  const float mx = sx / count, my = sy / count, mz = sz / count;
  float d2 = 0;
  for (int i = 0; i < n; i++)
    if (static_cast<int>(x[i]) == cell) {
      const float dx = vx[i] - mx, dy = vy[i] - my, dz = vz[i] - mz;
      d2 += dx * dx + dy * dy + dz * dz;
    }
  return s.Tscale[isp] * d2 / count;
}

void probe_temperatures(Sim& s, int isp, int q) {
  if (q == 1 || q == 2 || ((q == 3 || q == 4) && s.Ef_flag)) {
    s.Tlhs_temp[isp] += s.Tx[isp][s.potpos[0]];
    s.Trhs_temp[isp] += s.Tx[isp][s.potpos[1]];
  } else if (q == 0 && s.Ef_flag) {
    s.Tlhs_temp[isp] += cell_temperature(s, isp, s.potpos[0]);
    s.Trhs_temp[isp] += cell_temperature(s, isp, s.potpos[1]);
  }
}

}  // namespace

void avq(Sim& s, int isp, int qtp) {
  float* rho = s.srho[isp].data();
  const int nc = s.nc;
  for (int j = 0; j <= nc; j++) rho[j] = 0;
  // the moments use the raw weight sums, before the wall-node rule and the weight divisor
  if (qtp == 1 || qtp == 2)
    full_moments(s, isp, qtp, rho);
  else if (qtp == 3 || qtp == 4)
    reduced_moments(s, isp, qtp, rho);
  else
    weigh<false>(s, isp, rho, nullptr);
  if (s.reflux < 2) {
    rho[0] *= 2;  // a wall node collects from one cell only
    rho[nc] *= 2;
  } else {
    rho[0] = rho[0] + rho[nc];  // both walls reflect or the system is periodic
    rho[nc] = rho[0];
  }
  probe_temperatures(s, isp, qtp);
  const float wt = static_cast<float>(s.wt[isp]);
  for (int j = 0; j <= nc; j++) rho[j] /= wt;
}

}  // namespace tesmo
