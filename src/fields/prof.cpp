// Node counts and profile moments: linear (cloud-in-cell) weighting of every particle to its
// two nearest nodes, the wall nodes corrected for the half cell they see, and on request the
// mean velocity, temperature, heat fluxes, parallel flow and anisotropy at the nodes.
#include <vector>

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

// Raw weight sums at the nodes. A particle on a wall is not counted.
void weigh(Sim& s, int isp, float* rho) {
  const double* x = s.x[isp].data();
  const double xnc = s.xnc;
  for (int i = s.np[isp] - 1; i >= 0; i--) {
    const double xi = x[i];
    if (!(xi > 0 && xi < xnc)) continue;
    const int c = static_cast<int>(xi);
    const float w = static_cast<float>(xi - c);
    rho[c] += 1 - w;
    rho[c + 1] += w;
  }
}

// Four single-precision lanes: the sums of one node are added in one instruction, each lane
// rounded exactly as its own scalar sum would be.
typedef float v4 __attribute__((vector_size(16)));
inline v4 splat(float a) { return v4{a, a, a, a}; }

// First pass: per node the weight and the weighted velocity components, {w, w vx, w vy, w vz}.
void weigh_velocities(Sim& s, int isp, v4* acc) {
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
    const v4 u = {1.0f, vx[i], vy[i], vz[i]};
    acc[c] += u * splat(1 - w);
    acc[c + 1] += u * splat(w);
  }
}

// Second pass: the thermal velocity is the particle's velocity less the mean interpolated to
// its position; per node {w d^2, w dx d^2, w v^2 vx, w (dx^2 - (dy^2 + dz^2)/2)}, which give
// the temperature, the heat flux of the thermal motion, the total energy flux and the
// anisotropy.
void thermal(Sim& s, int isp, const v4* mean, v4* acc) {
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
    const v4 v = {vx[i], vy[i], vz[i], 0.0f};
    const v4 d = (v - mean[c] * splat(w0)) - mean[c + 1] * splat(w);
    const float dx = d[0], dy = d[1], dz = d[2];
    const float d2 = dx * dx + dy * dy + dz * dz;
    const v4 q = {d2, dx * d2, (vx[i] * vx[i] + vy[i] * vy[i] + vz[i] * vz[i]) * vx[i],
                  dx * dx - (dy * dy + dz * dz) / 2};
    acc[c] += q * splat(w0);
    acc[c + 1] += q * splat(w);
  }
}

// Both passes; leaves the raw weight sums in rho, the means and the thermal sums in m. The
// velocity sums become means where the node holds any weight; an empty node has mean 0.
void moments_pass(Sim& s, int isp, float* rho, const Moments& m) {
  const int ng = s.nc + 1;
  std::vector<v4> acc(ng, splat(0)), mean(ng, splat(0));
  weigh_velocities(s, isp, acc.data());
  for (int j = 0; j < ng; j++) {
    const float r = acc[j][0];
    rho[j] = r;
    if (!(r <= 1e-10f)) mean[j] = v4{acc[j][1] / r, acc[j][2] / r, acc[j][3] / r, 0.0f};
    m.mx[j] = mean[j][0];
    m.my[j] = mean[j][1];
    m.mz[j] = mean[j][2];
    acc[j] = splat(0);
  }
  thermal(s, isp, mean.data(), acc.data());
  for (int j = 0; j < ng; j++) {
    m.Tx[j] = acc[j][0];
    if (m.Qh) m.Qh[j] = acc[j][1];
    if (m.Qtot) m.Qtot[j] = acc[j][2];
    if (m.T_dif) m.T_dif[j] = acc[j][3];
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

// Full sets 1 and 2: the species' own mean velocities, flow along the field in cells per step.
void full_moments(Sim& s, int isp, int q, float* rho) {
  const int nc = s.nc;
  Moments m{s.Vx[isp].data(), s.Vy[isp].data(), s.Vz[isp].data(), s.Tx[isp].data(),
            s.Qh[isp].data(), s.Qtot[isp].data(), q == 1 ? s.T_dif[isp].data() : nullptr};
  moments_pass(s, isp, rho, m);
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
  moments_pass(s, isp, rho, m);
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
    weigh(s, isp, rho);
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
