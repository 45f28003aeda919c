// Velocity samplers built on inverse-cumulative tables, and the table builder itself.
#pragma once

#include <vector>

namespace tesmo {

struct Sim;

constexpr int NTABLE = 2097152;  // entries of a fine sampling table (2^21)

// Tables of the samplers, each built on its sampler's first call and kept for the run.
struct SamplerTables {
  // 1 while the table of each sampler is still to be built [flag]
  int init_maxwelli = 1, init_maxwell = 1, init_fmaxwell = 1, init_vmaxwell0 = 1,
      init_vmaxwell1 = 1, init_secdist = 1;
  std::vector<float> maxwelli_table;  // fmaxw sampled on [-5, 5] [thermal speeds]
  std::vector<float> maxwell_table;   // fmaxw sampled on [-5, 0] [thermal speeds]
  std::vector<float> fmaxwell_table;  // 1024 entries, antisymmetric [thermal speeds]
};

double fmaxw(double vv, float vemty);  // exp(-vv^2/2)
double vfmaxw(double vv, float v0);    // vv exp(-(vv - v0)^2/2), a flux-weighted drifting shape

// Fills vx[0..vn-1] with the velocities at which the cumulative integral of the shape (k = 1:
// fmaxw, else vfmaxw with v0) reaches (i + 0.5)/vn of its total over [vmin, vmax]. Returns
// that total.
double rdist(float vmin, float vmax, int vn, float* vx, int k, float v0);

// Table position of a uniform variate u in [0, 1] for a table of n entries (u = 1 gives n-1).
inline int table_index(float u, int n) {
  int i = static_cast<int>(u * static_cast<float>(n));
  return i < n ? i : n - 1;
}

void maxwelli(Sim& s, float* vx, float* vy, float* vz, float vtpar, float vtperp, float v0x,
              float v0z, int R, float Rcs, float Rsn);
void maxwell(Sim& s, float* vx, float* vy, float* vz, float vtpar, float vtperp, float v0x,
             float v0z, int R, float Rcs, float Rsn, int ii);
void fmaxwell(Sim& s, float* vx, float* vy, float* vz, float vtpar);
void vmaxwell0(Sim& s, float* vx, float* vy, float* vz, int iisp);
void vmaxwell1(Sim& s, float* vx, float* vy, float* vz, int iisp);
void secdist(Sim& s, float* vx, float* vy, float* vz, int injtype);

}  // namespace tesmo
