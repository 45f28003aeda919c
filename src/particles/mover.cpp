// The particle movers: the electric field along x from the node field summed over the
// sub-cycle, the Boris rotation about an oblique magnetic field with the exact-angle tangent
// factor, and a transverse field E_y with linear ramps at the walls. Walls are not looked at.
#include "particles/mover.h"

#include "driver/ardun.h"

namespace tesmo {

namespace {

// Adds this step's node field to every species' sum; true when species isp is pushed now,
// with s.accel then holding the acceleration table of its push (and a copy of the last
// node one past the end, so that a particle exactly on the right wall takes a[nc]).
void sum_field(Sim& s) {
  const float* e = s.e.data();
  const int ng = s.ng;
  for (int isp = 0; isp < s.nsp; isp++) {
    float* av = s.av_e[isp].data();
    for (int i = 0; i < ng; i++) av[i] += e[i];
  }
  if (static_cast<int>(s.accel.size()) != ng + 1) s.accel.assign(ng + 1, 0.0f);
}

void acceleration_table(Sim& s, int isp) {
  float* av = s.av_e[isp].data();
  float* a = s.accel.data();
  const float fr = s.fr_E[isp];
  const int ng = s.ng;
  for (int i = 0; i < ng; i++) {
    a[i] = fr * av[i];
    av[i] = 0;  // the sum starts again for the next sub-cycle
  }
  a[ng] = a[ng - 1];
}

// Linear interpolation of the acceleration at x; none beyond the right wall, nor a cell or
// more beyond the left wall, where a particle may gyrate for a while.
inline float interpolate(const float* a, double x, double xnc) {
  if (x > xnc || x <= -1.0) return 0.0f;
  const int j = static_cast<int>(x);
  const float f = static_cast<float>(x - j);
  return a[j] + (a[j + 1] - a[j]) * f;
}

struct Rotation {
  float tx, tz, sx, sz, tkv;
};

inline Rotation rotation_of(const Sim& s, int isp) {
  return {s.tx[isp], s.tz[isp], s.sx[isp], s.sz[isp], s.tkv[isp]};
}

// The Boris rotation about B; `kick` is the second half kick along x (0 for pure gyration).
inline void rotate(const Rotation& r, float& vx, float& vy, float& vz, float kick) {
  const float vyold = vy;
  vy = vz * r.sx + (r.tkv * vyold - vx * r.sz);
  const float sum = vy + vyold;
  vx = r.tz * sum + kick + vx;
  vz += -r.tx * sum;
}

}  // namespace

float transverse_kick(const Sim& s, int isp, double x) {
  if (x < s.x_E) return static_cast<float>(s.E1y[isp] * x);
  if (x > s.xnc - s.x_E) return static_cast<float>((s.xnc - x) * s.E1y[isp]);
  return s.Ey[isp];
}

void move0(Sim& s) {
  for (int isp = 0; isp < s.nsp; isp++) {
    if (!s.dinj[isp]) continue;
    double* x = s.x[isp].data();
    const float* vx = s.vx[isp].data();
    const float n = static_cast<float>(s.nstep[isp]);
    for (int i = s.np[isp] - 1; i >= 0; i--) x[i] += n * vx[i];
  }
}

void move1(Sim& s) {
  sum_field(s);
  const double xnc = s.xnc;
  for (int isp = 0; isp < s.nsp; isp++) {
    if (!s.dinj[isp]) continue;
    acceleration_table(s, isp);
    const float* a = s.accel.data();
    double* x = s.x[isp].data();
    float* vx = s.vx[isp].data();
    const float n = static_cast<float>(s.nstep[isp]);
    for (int i = s.np[isp] - 1; i >= 0; i--) {
      vx[i] += interpolate(a, x[i], xnc);
      x[i] += n * vx[i];
    }
  }
}

void moveb0(Sim& s) {
  for (int isp = 0; isp < s.nsp; isp++) {
    if (!s.dinj[isp]) continue;
    const Rotation r = rotation_of(s, isp);
    double* x = s.x[isp].data();
    float *vx = s.vx[isp].data(), *vy = s.vy[isp].data(), *vz = s.vz[isp].data();
    const float n = static_cast<float>(s.nstep[isp]);
    for (int i = s.np[isp] - 1; i >= 0; i--) {
      const float vyold = vy[i];
      vy[i] = vz[i] * r.sx + (r.tkv * vyold - vx[i] * r.sz);
      const float sum = vy[i] + vyold;
      vx[i] += r.tz * sum;
      vz[i] += -r.tx * sum;
      x[i] += n * vx[i];
    }
  }
}

void moveb(Sim& s) {
  sum_field(s);
  const double xnc = s.xnc;
  for (int isp = 0; isp < s.nsp; isp++) {
    if (!s.dinj[isp]) continue;
    acceleration_table(s, isp);
    const float* a = s.accel.data();
    const Rotation r = rotation_of(s, isp);
    double* x = s.x[isp].data();
    float *vx = s.vx[isp].data(), *vy = s.vy[isp].data(), *vz = s.vz[isp].data();
    const float n = static_cast<float>(s.nstep[isp]);
    for (int i = s.np[isp] - 1; i >= 0; i--) {
      const float atemp = interpolate(a, x[i], xnc);
      vx[i] += atemp;  // two half kicks around the rotation
      rotate(r, vx[i], vy[i], vz[i], atemp);
      x[i] += n * vx[i];
    }
  }
}

void movebe(Sim& s) {
  sum_field(s);
  const double xnc = s.xnc;
  for (int isp = 0; isp < s.nsp; isp++) {
    if (!s.dinj[isp]) continue;
    acceleration_table(s, isp);
    const float* a = s.accel.data();
    const Rotation r = rotation_of(s, isp);
    double* x = s.x[isp].data();
    float *vx = s.vx[isp].data(), *vy = s.vy[isp].data(), *vz = s.vz[isp].data();
    const float n = static_cast<float>(s.nstep[isp]);
    for (int i = s.np[isp] - 1; i >= 0; i--) {
      const float etemp = transverse_kick(s, isp, x[i]);
      const float atemp = interpolate(a, x[i], xnc);
      vx[i] += atemp;
      vy[i] += etemp;
      rotate(r, vx[i], vy[i], vz[i], atemp);
      vy[i] += etemp;
      x[i] += n * vx[i];
    }
  }
}

}  // namespace tesmo
