// Constants of the binary Coulomb collisions of one species: the collision strength, charge
// number, mass in electron masses and the Coulomb logarithm, with species 0 (the electrons)
// as the reference; for species 1 also the cross terms of the 0-1 pair.
#include <cmath>
#include <cstdio>
#include <string>

#include "base/constants.h"
#include "driver/ardun.h"
#include "input/input.h"

namespace tesmo {

namespace {

// A zero cc_coef means no scaling here, not zero strength, and dshort counts only when positive.
// With cc_coef = 2 and dshort = 0.5 the two factors cancel and p stays as it was. The strengths pp
// and pp_01 both pass through here, so they stay in proportion.
void scale_strength(Sim& s, float& p) {
  if (s.cc_coef != 0) p = s.cc_coef * p;
  if (s.dshort > 0) p = s.dshort * p;
}

// ln of a single-precision argument, taken in double.
inline double ln(float a) { return std::log(static_cast<double>(a)); }

// Needs Z and miu of this species and of species 0, so ccpar must have run for species 0 first.
// Speeds are in cells per step, and vscale turns them back into m/s.
float coulomb_log(Sim& s, int isp) {
  const float* vs = s.vspart.data();
  const float* Z = s.Z.data();
  const float* miu = s.miu.data();
  if (static_cast<double>(Z[isp]) * static_cast<double>(Z[isp]) * 1.3e6 >
      static_cast<double>(s.vscale) * static_cast<double>(vs[isp])) {
    // A charged species at zero speed lands in this branch. The 0 returned avoids dividing by that
    // speed, and the caller then refuses it as a logarithm below 5.
    if (vs[isp] == 0) return 0;
    return static_cast<float>(-9.2 - 2 * ln(Z[isp] / vs[isp]) - ln(Z[0] / (miu[isp] * vs[0])) +
                              0.5 * ln(miu[0]) + 3 * ln(s.vscale) - static_cast<double>(s.lsq_n));
  }
  return static_cast<float>(4.8 - ln(Z[0] / (vs[0] * vs[isp] * miu[isp])) + 0.5 * ln(miu[0]) +
                            2 * ln(s.vscale) - static_cast<double>(s.lsq_n));
}

// Runs during the call for species 1, when q, qm, Z and LL[0] of species 0 are already final.
void pair_terms(Sim& s) {
  const float* vs = s.vspart.data();
  double d = std::sqrt(static_cast<double>(vs[0]) * static_cast<double>(vs[0]) +
                       static_cast<double>(vs[1]) * static_cast<double>(vs[1]));
  // The correction depends on the charge ratio: Z of 1 and 1 adds 0.69 to LL[0], since ln 0.5 =
  // -0.69, while Z[1] = 2 with Z[0] = 1 adds nothing.
  if (static_cast<double>(s.Z[0]) * static_cast<double>(s.Z[1]) * 1.3e6 >
      d * static_cast<double>(s.vscale))
    s.LL_01 = static_cast<float>(static_cast<double>(s.LL[0]) - ln(0.5f * s.Z[1] / s.Z[0]));
  else
    s.LL_01 = s.LL[0];
  if (s.LL_01 < 5) throw Fatal("Landau log. < 5 for speciec 1-2\n", false);
  s.m_0 = s.m[0] / (s.m[1] + s.m[0]);
  s.m_1 = s.m[1] / (s.m[1] + s.m[0]);
  double num = 0.25 * static_cast<double>(s.LL_01) * static_cast<double>(s.qm[0]) *
               static_cast<double>(s.qm[1]) * static_cast<double>(s.q[0]) *
               static_cast<double>(s.q[1]) * static_cast<double>(s.area) *
               static_cast<double>(s.dt) * s.cc_step;
  double den = static_cast<double>(s.dx) * static_cast<double>(s.vscale) *
               static_cast<double>(s.vscale) * static_cast<double>(s.vscale) * pi *
               static_cast<double>(s.epsilon) * static_cast<double>(s.epsilon) *
               static_cast<double>(s.nc2p) * static_cast<double>(s.m_0) *
               static_cast<double>(s.m_1) / s.wt[0];
  s.pp_01 = static_cast<float>(num / den);
  // The strength above divides by wt[0] alone, so it describes the pair only when both weights are
  // equal.
  if (s.wt[0] != s.wt[1])
    throw Fatal("For Coulomb collisions same particle weight is reqired!\n", false);
  scale_strength(s, s.pp_01);
}

}  // namespace

// Expects q already scaled to charge per area, and qm and vspart in their final units, as specpar
// leaves them.
void ccpar(Sim& s, int isp) {
  // an uncharged species has no Coulomb logarithm: its pair terms would divide by zero
  if (s.q[isp] == 0)
    throw Fatal("START: species " + std::to_string(isp) +
                " has no charge and can not take part in the Coulomb collisions (ccc = " +
                std::to_string(s.ccc) + ")");
  if (isp == 0 && s.vscale * s.vspart[0] == 0) throw Fatal("v_thermal_electron=0\n", false);
  const float qm = s.qm[isp], q = s.q[isp];
  float num = s.cc_step * s.dt * s.area * qm * qm * q * q;
  float dxv3 = s.dx * s.vscale * s.vscale * s.vscale;
  s.pp[isp] = static_cast<float>(static_cast<double>(num) /
                                 (static_cast<double>(dxv3) * pi * static_cast<double>(s.epsilon) *
                                  static_cast<double>(s.epsilon) * static_cast<double>(s.nc2p) /
                                  s.wt[isp]));
  scale_strength(s, s.pp[isp]);
  // Undoes the scaling of q by nc2p / wt / area and divides by the elementary charge, so a singly
  // charged species of either sign gets Z = 1.
  s.Z[isp] =
      static_cast<float>(static_cast<double>(s.area) * static_cast<double>(std::fabs(q)) * 1e+19 /
                         ((static_cast<double>(s.nc2p / s.wt[isp])) * elementary_charge_1e19));
  s.miu[isp] = static_cast<float>(static_cast<double>(s.m[isp]) * 1e+31 / electron_mass_1e31);
  s.LL[isp] = coulomb_log(s, isp);
  if (s.LL[isp] < 5) {
    char msg[64];
    std::snprintf(msg, sizeof msg, "Landau log. < 5 for speciec %d\n", isp);
    throw Fatal(msg, false);  // the message ends its own line
  }
  // The logarithm goes in last because coulomb_log needs Z and miu from just above.
  s.pp[isp] = s.LL[isp] * s.pp[isp];
  if (s.ccc > 1 && isp == 1) pair_terms(s);
}

}  // namespace tesmo
