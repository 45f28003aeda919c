// Derived constants of one species: velocities in cells per step, energy and flux scales,
// the charge of a super-particle, push factors, heating, wall injection per push and the
// rotation constants of the magnetised mover.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "base/check.h"
#include "base/constants.h"
#include "driver/ardun.h"
#include "input/input.h"

namespace tesmo {

namespace {

// The largest speed of the species [m/s] raises the plot velocity scale.
void raise_vxscale(Sim& s, int isp) {
  // Must run while the speeds are still in m/s, before to_cells_per_step. The scale only grows, so
  // after the last species it holds the largest thermal speed plus drift: 1e6 with a drift of -2e5
  // counts as 1.2e6.
  double v = s.vxscale;
  v = std::max(v, static_cast<double>(s.vpart[isp]) + static_cast<double>(std::fabs(s.vpar0[isp])));
  for (int w = 0; w < 2; w++)
    v = std::max(v, static_cast<double>(s.vnpart[isp][w]) +
                        static_cast<double>(std::fabs(s.vnpar0[isp][w])));
  // The source speeds are read only when the first source is on; check_derived allows for these
  // vectors being empty.
  if (s.sourcD != 0)
    v = std::max(
        v, static_cast<double>(s.vspart[isp]) + static_cast<double>(std::fabs(s.vspar0[isp])));
  s.vxscale = static_cast<float>(v);
}

// Divides in place, so it may run only once per species. With vscale = 1e8 m/s, a speed of 1e6 m/s
// becomes 0.01 cells per step. The source speeds are converted separately in sources.
void to_cells_per_step(Sim& s, int isp) {
  const float vs = s.vscale;
  s.vpart[isp] /= vs;
  s.vpar0[isp] /= vs;
  s.vperpt[isp] /= vs;
  s.vperp0[isp] /= vs;
  for (int w = 0; w < 2; w++) {
    s.vnpart[isp][w] /= vs;
    s.vnpar0[isp][w] /= vs;
    s.vnperpt[isp][w] /= vs;
    s.vnperp0[isp][w] /= vs;
  }
}

// The exponent has no unit only if vspart is in cells per step and L_s is the full source width in
// cells, as param leaves it. One step per push, speed 0.01, ht = 1 and a width of 10 cells give
// exp(-0.001), about 0.999. With a magnetic field the speed is reduced by the cosine of psi.
float heat_factor(Sim& s, int isp, float vspart, float ht, float L_s) {
  float arg =
      s.bmag > 0 ? -s.nstep[isp] * vspart * ht * s.cs / L_s : -s.nstep[isp] * vspart * ht / L_s;
  return static_cast<float>(std::exp(static_cast<double>(arg)));
}

// Needs Escale, the energy in eV at a speed of one cell per step.
void diagnostic_scales(Sim& s, int isp) {
  const double Qscale = 0.5 * static_cast<double>(s.vscale) * static_cast<double>(s.vscale) *
                        static_cast<double>(s.vscale) * static_cast<double>(s.m[isp]) *
                        static_cast<double>(s.nc2p) / s.wt[isp] / static_cast<double>(s.area) /
                        static_cast<double>(s.dx);
  const double energy = static_cast<double>(s.nc2p * s.Escale[isp]) * elementary_charge;
  if (s.slow || s.stopfl) {
    // the window of nfft1 steps, whatever the sub-cycling (as for the particle flux), times
    // the weight divisor, formed exactly in double so that it cannot overflow
    const double steps = static_cast<double>(s.wt[isp]) * s.nfft1;
    s.Qscale[isp] = static_cast<float>(Qscale);
    s.Qwscale[isp] = static_cast<float>(
        energy / (static_cast<double>(static_cast<float>(steps) * s.dt * s.area)));
    // Temperature is two thirds of the mean energy, so 3 eV reads as 2 eV.
    s.Tscale[isp] = 2 * s.Escale[isp] / 3;
    // The energy bins go from eV to squared speed in run units, so later comparisons need no
    // conversion.
    s.emin[isp] /= s.Escale[isp];
    s.de[isp] /= s.Escale[isp];
    return;
  }
  // Outside the full diagnostic modes only the scales that the chosen mode asks for are set; the
  // others keep their earlier values.
  if (s.Ef_flag || s.qtp == 3 || s.qtp == 4) s.Tscale[isp] = 2 * s.Escale[isp] / 3;
  if (s.Ef_flag) {
    // each factor converted to float on its own
    const float steps = static_cast<float>(s.wt[isp]) * static_cast<float>(s.nfft1);
    s.Qwscale[isp] = static_cast<float>(energy / (static_cast<double>(steps * s.dt * s.area)));
  }
  if (s.qtp == 3) s.Qscale[isp] = static_cast<float>(Qscale);
}

void sources(Sim& s, int isp) {
  const float vs = s.vscale;
  if (s.sourcD != 0) {
    s.vspart[isp] /= vs;
    s.vspar0[isp] /= vs;
    s.vsperpt[isp] /= vs;
    s.vsperp0[isp] /= vs;
    // Must follow the conversion of vspart above, since heat_factor expects cells per step.
    if (s.ht > 0) s.heat[isp] = heat_factor(s, isp, s.vspart[isp], s.ht, s.L_s);
  } else {
    s.ht = 0;
    // Without a source, vspart still serves as the thermal speed in the Coulomb constants, so it
    // needs the same conversion.
    if (s.ccc != 0) s.vspart[isp] /= vs;
  }
  if (s.sourcD1 != 0) {
    s.vspart1[isp] /= vs;
    s.vspar01[isp] /= vs;
    s.vsperpt1[isp] /= vs;
    s.vsperp01[isp] /= vs;
    if (s.ht1 > 0) s.heat1[isp] = heat_factor(s, isp, s.vspart1[isp], s.ht1, s.L_s1);
  } else {
    s.ht1 = 0;
  }
}

// Rotation of one push about B (tangent half-angle form) and the steps of one gyration.
void rotation(Sim& s, int isp) {
  // Uses qm, so specpar must have set it. Without a field the rotation constants stay untouched.
  if (!(s.bmag > 0)) {
    s.i_t[isp] = 0;
    return;
  }
  const float qm = s.qm[isp];
  float t =
      static_cast<float>(std::tan(0.5 * static_cast<double>(s.bmag) * static_cast<double>(qm) *
                                  s.nstep[isp] * static_cast<double>(s.dt)));
  // With t the tangent of half the angle, sr is the sine and tkv the cosine of the full angle. For
  // t = 1, a half angle of 45 degrees, sr = 1 and tkv = 0, a quarter turn.
  float sr = 2 * t / (1 + t * t);
  s.tx[isp] = s.cs * t;
  s.tz[isp] = s.sn * t;
  s.sx[isp] = s.cs * sr;
  s.sz[isp] = s.sn * sr;
  s.tkv[isp] = static_cast<float>((1 - static_cast<double>(t) * static_cast<double>(t)) /
                                  (1 + static_cast<double>(t) * static_cast<double>(t)));
  // A reflux above 1 overrides the species' own wall mode.
  if (s.reflux > 1) {
    s.i_t[isp] = 0;
  } else if (s.i_t[isp] == 2 && std::fabs(qm) > 0) {
    // The angle turned in one push, signed with the charge, hence the absolute value below. An
    // angle of 0.01 gives 628 pushes per gyration. The lower limit is -INT_MAX because the
    // absolute value of INT_MIN does not fit an int. An uncharged species takes the other branch,
    // which avoids a division by zero.
    float product = qm * s.bmag * s.dt * s.nstep[isp];
    // a gyration longer than the integer range is refused rather than wrapped
    s.count_max[isp] =
        std::abs(to_int(two_pi_exact / static_cast<double>(product), -INT_MAX, INT_MAX,
                        "START: species " + std::to_string(isp) + ", wall mode 2",
                        "count_max (the steps of one gyration)"));
  } else {
    s.count_max[isp] = 0;
  }
}

// The derived constants that particles are pushed, created and injected with must be finite
// numbers, even when every deck value is: a tiny vscale or area can still overflow them.
void check_derived(const Sim& s, int isp) {
  const std::string where = "START: species " + std::to_string(isp) + ", derived from the deck";
  // An empty vector counts as 0 and so passes the check.
  auto opt = [](const fvec& v, int i) { return v.empty() ? 0.0f : v[i]; };
  const std::pair<float, const char*> values[] = {
      {s.q[isp], "charge per super-particle q"},
      {s.qm[isp], "q/m"},
      {s.fr_E[isp], "field-push factor fr_E"},
      {s.Escale[isp], "energy scale Escale"},
      {s.vpart[isp], "thermal speed of the load [cells/step]"},
      {s.vperpt[isp], "perpendicular thermal speed of the load [cells/step]"},
      {s.vpar0[isp], "drift of the load [cells/step]"},
      {s.vperp0[isp], "perpendicular drift of the load [cells/step]"},
      {s.vnpart[isp][0], "thermal speed at the left wall [cells/step]"},
      {s.vnperpt[isp][0], "perpendicular thermal speed at the left wall [cells/step]"},
      {s.vnpar0[isp][0], "drift at the left wall [cells/step]"},
      {s.vnperp0[isp][0], "perpendicular drift at the left wall [cells/step]"},
      {s.vnpart[isp][1], "thermal speed at the right wall [cells/step]"},
      {s.vnperpt[isp][1], "perpendicular thermal speed at the right wall [cells/step]"},
      {s.vnpar0[isp][1], "drift at the right wall [cells/step]"},
      {s.vnperp0[isp][1], "perpendicular drift at the right wall [cells/step]"},
      {opt(s.vspart, isp), "thermal speed of the first source [cells/step]"},
      {opt(s.vsperpt, isp), "perpendicular thermal speed of the first source [cells/step]"},
      {opt(s.vspar0, isp), "drift of the first source [cells/step]"},
      {opt(s.vsperp0, isp), "perpendicular drift of the first source [cells/step]"},
      {opt(s.Src_con, isp), "first-source particles per step"},
      {opt(s.vspart1, isp), "thermal speed of the second source [cells/step]"},
      {opt(s.vsperpt1, isp), "perpendicular thermal speed of the second source [cells/step]"},
      {opt(s.vspar01, isp), "drift of the second source [cells/step]"},
      {opt(s.vsperp01, isp), "perpendicular drift of the second source [cells/step]"},
      {opt(s.Src_con1, isp), "second-source particles per step"},
      {opt(s.Ey, isp), "transverse-field push Ey"},
      {opt(s.E1y, isp), "transverse-field ramp E1y"},
  };
  for (const auto& [v, name] : values) finite(v, where, name);
  // more particles per push than the species can hold: the injection loop could never end
  for (int w = 0; w < 2; w++)
    if (!(s.enter[isp][w] <= static_cast<float>(s.MAXLEN))) {
      // A rate that is not a number also ends here, because the test is a negated comparison.
      char msg[200];
      std::snprintf(msg, sizeof msg,
                    "START: species %d would inject %g particles per push at the %s wall, more "
                    "than MAXLEN = %d",
                    isp, static_cast<double>(s.enter[isp][w]), w == 0 ? "left" : "right", s.MAXLEN);
      throw Fatal(msg);
    }
}

}  // namespace

// Relies on the units set by param and on species being handled in ascending order from 0, since
// the Coulomb constants of later species refer to species 0. Most steps overwrite deck values in
// place, so their order matters and a second call for the same species would scale them again.
void specpar(Sim& s, int isp, std::vector<float> fj0[2]) {
  raise_vxscale(s, isp);
  to_cells_per_step(s, isp);
  if (s.ht == 0 && s.ht1 == 0) s.ht_sp[isp] = 0;
  if (s.slow || s.stopfl) {
    s.vx_min[isp] /= s.vscale;
    s.de_fvx[isp] /= s.vscale;
  }
  // The exact comparison works because both speeds were divided by the same vscale, so equal deck
  // values are still equal.
  if (s.bmag > 0)
    for (int w = 0; w < 2; w++)
      if (fj0[w][isp] > 0 && s.vnperpt[isp][w] != s.vnpart[isp][w])
        throw Fatal("For magnetized particles injected at the wall T_par=T_perp\n", false);
  s.Escale[isp] =
      static_cast<float>((0.5 * static_cast<double>(s.vscale)) * static_cast<double>(s.vscale) *
                         static_cast<double>(s.m[isp]) / elementary_charge);
  diagnostic_scales(s, isp);

  // Must come before the next line, while q is still the charge of one real particle.
  s.qm[isp] = s.q[isp] / s.m[isp];
  s.q[isp] = (s.nc2p / s.wt[isp] / s.area) * s.q[isp];  // charge per area of a super-particle
  // Turns a field into a speed change in cells per step. With a magnetic field it is halved, to go
  // with the half-angle rotation.
  s.fr_E[isp] = s.dttx * s.qm[isp];
  if (s.bmag > 0) s.fr_E[isp] *= 0.5f;
  if (s.Ey_flag) {
    s.Ey[isp] = static_cast<float>(static_cast<double>(s.dttx) * (0.5 * static_cast<double>(s.E_y) *
                                                                  static_cast<double>(s.qm[isp])));
    // x_E is already in cells here, so E1y is the change of Ey per cell; zero means no ramp.
    if (s.x_E != 0) s.E1y[isp] = s.Ey[isp] / s.x_E;
  }
  // Comes before ccpar, which needs vspart in cells per step.
  sources(s, isp);
  if (isp < s.ccc) ccpar(s, isp);

  s.inject[isp] = 0;
  for (int w = 0; w < 2; w++) {
    // Super-particles per push, not per time step, hence nstep. A flux of 1e20 with nstep = 1, dt
    // = 1e-12, area = 1e-4, wt = 1 and nc2p = 1e4 gives 1. Rates up to 0.0001 do not switch
    // injection on.
    s.enter[isp][w] = ((fj0[w][isp] * s.nstep[isp]) * s.dt * s.area * s.wt[isp]) / s.nc2p;
    if (static_cast<double>(s.enter[isp][w]) > 0.0001) s.inject[isp] = 1;
  }
  rotation(s, isp);
  check_derived(s, isp);
  srfpar(s, isp);
}

}  // namespace tesmo
