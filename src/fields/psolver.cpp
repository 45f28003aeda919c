// Poisson solve between a grounded right wall and a left wall coupled to an external circuit,
// the circuit updates of the four wall models, the drive waveform and the node field.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/check.h"
#include "base/infile.h"
#include "driver/ardun.h"
#include "fields/fields.h"

namespace tesmo {

float source(Sim& s) {
  const double t = s.t;
  if (s.dcramped == 0)
    return static_cast<float>(
        static_cast<double>(s.dcbias) + static_cast<double>(s.ramp) * t +
        static_cast<double>(s.acbias) *
            std::sin(static_cast<double>(s.w0) * t + static_cast<double>(s.theta0)));
  if (t < static_cast<double>(s.risetime)) {
    if (s.ramp != 0) return static_cast<float>(static_cast<double>(s.ramp) * t);
    return static_cast<float>(static_cast<double>(s.dcbias) * 0.5 *
                              (1 - std::cos(static_cast<double>(s.w0) * t)));  // half-cosine rise
  }
  return s.dcbias;
}

// ---- wall rows: Gauss's law at the left wall with the charge it will hold after the step ----

float bc1(Sim& s) { return -s.dx * (s.dx * s.rho[0] * 0.5f + s.jp * s.dt + s.sigma) / s.epsilon; }

float bc2(Sim& s) {
  return -s.dx * (s.dx * s.rho[0] * 0.5f + (source(s) / s.area + s.jp) * s.dt + s.sigma) /
         s.epsilon;
}

// the ordinary row of node 1 with the applied potential at node 0
float bc3(Sim& s) { return -s.rho[1] * s.dx * s.dx / s.epsilon - source(s); }

namespace {

// Coefficients of the second-order backward discretisation of L Q'' + R Q' + Q/C, all in
// double from the same L/dt^2 and R/dt: their L and R parts sum to zero, so that the charge
// settles where Q/C balances the drive. (An integer factor times the float L would round in
// single precision: with L/dt^2 near 1e16 that error alone shifts Q/C by a fifth.)
void rlc_coefficients(Sim& s) {
  Sim::SolverState& c = s.solver;
  if (c.a0 != 0) return;
  const double dt = s.dt;
  const double L = static_cast<double>(s.extl) / (dt * dt), R = static_cast<double>(s.extr) / dt;
  c.a0 = 1 / static_cast<double>(s.extc) + 2.25 * L + 1.5 * R;
  c.a1 = -6 * L - 2 * R;
  c.a2 = 5.5 * L + 0.5 * R;
  c.a3 = -2 * L;
  c.a4 = 0.25 * L;
}

double history_term(Sim& s) {
  const Sim::SolverState& c = s.solver;
  return (c.a1 * s.extq + c.a2 * s.extq_1 + c.a3 * s.extq_2 + c.a4 * s.extq_3) / c.a0;
}

}  // namespace

float bc4(Sim& s) {
  rlc_coefficients(s);
  const Sim::SolverState& c = s.solver;
  const double k = c.replay ? c.replay_k : history_term(s);
  const double before = c.replay ? s.extq_1 : s.extq;          // the charge before the step
  const double q = static_cast<double>(source(s)) / c.a0 - k;  // charge after the step
  return -s.dx *
         (static_cast<float>((q - before) / static_cast<double>(s.area)) +
          (s.rho[0] * 0.5f * s.dx + s.sigma + s.jp * s.dt)) /
         s.epsilon;
}

// ---- circuit updates after the solve ----

void circuit1(Sim& s) {
  s.oldsigma = s.sigma;
  s.sigma += s.jp * s.dt;
}

void circuit2(Sim& s) {
  s.exti = source(s);
  s.oldsigma = s.sigma;
  s.sigma += (s.exti / s.area + s.jp) * s.dt;
}

void circuit3(Sim& s) {
  s.oldsigma = s.sigma;
  s.sigma = (s.phi[0] - s.phi[1]) * s.epsilon / s.dx - s.dx * s.rho[0] * 0.5f;
  s.exti = ((s.sigma - s.oldsigma) / s.dt - s.jp) * s.area;  // the current that keeps the balance
}

void circuit4(Sim& s) {
  rlc_coefficients(s);
  if (s.solver.replay) {
    s.solver.replay = false;  // the restored charges are those of this step already
  } else {
    const double k = history_term(s);
    s.extq_3 = s.extq_2;
    s.extq_2 = s.extq_1;
    s.extq_1 = s.extq;
    s.extq = (static_cast<double>(source(s) - s.phi[0])) / s.solver.a0 - k;
  }
  s.exti = static_cast<float>((s.extq - s.extq_1) / static_cast<double>(s.dt));
  s.oldsigma = s.sigma;
  s.sigma += (s.exti / s.area + s.jp) * s.dt;
}

// A dump holds the charges Q_N .. Q_{N-3} of its step N and the potential after it, but the
// start-up solve of the restored run repeats step N, whose row needed the history term of
// Q_{N-1} .. Q_{N-4}. The circuit update of that step gives the term back:
// k = (V - phi[0]) / a0 - Q_N. The replay then keeps the dumped charges, so the circuit
// stands where it stood and does not advance one step more.
void replay_restored_circuit(Sim& s) {
  if (s.circuitptr != circuit4) return;
  rlc_coefficients(s);
  s.solver.replay = true;
  s.solver.replay_k = (static_cast<double>(source(s) - s.phi[0])) / s.solver.a0 - s.extq;
}

void rpot(Sim& s) {
  InFile in = open_input(s.dargv5);
  if (!in) throw Fatal("The file potential is missing!");
  for (int j = 0; j <= s.nc; j++) {
    if (std::fscanf(in.get(), "%e\n", &s.phi[j]) != 1)
      throw Fatal("The potential file " + s.dargv5 + " must hold " + std::to_string(s.nc + 1) +
                  " numbers; it ends or holds text at number " + std::to_string(j + 1));
    finite(s.phi[j], "The potential file " + s.dargv5 + ", number " + std::to_string(j + 1),
           "potential");
  }
  // A file made for another grid must not be taken in part.
  int c;
  while ((c = std::fgetc(in.get())) != EOF && std::isspace(c)) {
  }
  if (c != EOF)
    throw Fatal("The potential file " + s.dargv5 + " holds more than the " +
                std::to_string(s.nc + 1) + " numbers of this grid");
}

namespace {

// Tridiagonal solve of the rows b0 phi[n0] + phi[n0+1] = r, phi[i-1] - 2 phi[i] + phi[i+1] =
// -se rho[i], phi[nc] = 0, with phi[n0] already holding r/b0.
void thomas(Sim& s, int n0, float b0) {
  float* phi = s.phi.data();
  const float* rho = s.rho.data();
  float* gam = s.solver.gam.data();
  const int nc = s.nc;
  float bet = b0;
  for (int i = n0 + 1; i < nc; i++) {
    gam[i] = 1 / bet;
    bet = -2 - gam[i];
    phi[i] = -(s.se * rho[i] + phi[i - 1]) / bet;
  }
  phi[nc] = 0;
  for (int i = nc - 2; i >= n0; i--) phi[i] -= gam[i + 1] * phi[i + 1];
}

// Gauss's law cell by cell from the left wall: each forward value is the drop across the cell
// to its right; summing from the grounded right wall gives the potential.
void integrate(Sim& s) {
  float* phi = s.phi.data();
  const float* rho = s.rho.data();
  const int nc = s.nc, n0 = s.nstrt;
  for (int i = n0 + 1; i < nc; i++) phi[i] = s.se * rho[i] + phi[i - 1];
  phi[nc] = 0;
  for (int i = nc - 2; i >= n0; i--) phi[i] += phi[i + 1];
}

// A periodic system has no walls: its potential is periodic, phi[0] = phi[nc] = 0 (the right
// wall's zero stays the reference), and the rows of nodes 1 .. nc-1 are solved between these
// two. The row of the seam node itself then holds as well, up to the net charge of the system,
// so the potential is the periodic solution; no charge is collected and no circuit is driven.
void periodic(Sim& s) {
  s.phi[0] = 0;
  if (s.nc > 1) s.phi[1] = -(s.se * s.rho[1]) / -2.0f;
  thomas(s, 1, -2.0f);
}

void node_field(Sim& s, bool seam) {
  const float* phi = s.phi.data();
  const float* rho = s.rho.data();
  float* e = s.e.data();
  const int nc = s.nc;
  const float h = 0.5f / s.dx;
  for (int i = 1; i < nc; i++) e[i] = (phi[i - 1] - phi[i + 1]) * h;
  if (seam) {
    // both end nodes are the seam node: the field from its neighbours across the seam, the
    // mean of the two one-sided forms with the summed end-node charge
    e[0] = e[nc] = (phi[nc - 1] - phi[1]) * h;
    return;
  }
  // the wall values leave out the half-cell charge: the field at the wall surface
  e[0] = (phi[0] - phi[1]) / s.dx - 0.5f * rho[0] * s.dx / s.epsilon;
  e[nc] = (phi[nc - 1] - phi[nc]) / s.dx + 0.5f * rho[nc] * s.dx / s.epsilon;
}

}  // namespace

void fields(Sim& s) {
  if (s.solver.first) {
    if (s.field == 2)
      rpot(s);
    else
      s.solver.gam.assign(s.ng, 0.0f);
    s.solver.first = false;
  }
  s.jp = s.backj;
  for (int isp = 0; isp < s.nsp; isp++) s.jp += s.jwall[isp];
  const bool solve = s.field < 2 || s.field == 4;
  if (solve && s.reflux == 3) {
    periodic(s);
  } else if (solve) {
    if (s.nstrt != 0) s.phi[0] = source(s);
    s.phi[s.nstrt] = s.bcptr(s) / s.b0;
    if (s.cappa == 0)
      thomas(s, s.nstrt, s.b0);
    else
      integrate(s);
    s.circuitptr(s);
  }
  node_field(s, solve && s.reflux == 3);
}

}  // namespace tesmo
