// Inverse-cumulative tables of one-dimensional velocity distributions: an adaptive walk
// through the shape that stores the velocity of every (i + 0.5)/n quantile.
#include <cmath>

#include "random/distfunc.h"

namespace tesmo {

double fmaxw(double vv, float) { return std::exp(-vv * vv * 0.5); }

double vfmaxw(double vv, float v0) {
  double d = vv - static_cast<double>(v0);
  return vv * std::exp(-d * d * 0.5);
}

double rdist(float vmin, float vmax, int vn, float* vx, int k, float v0) {
  double (*f)(double, float) = k == 1 ? fmaxw : vfmaxw;
  const float v1 = vmin;
  // total integral: composite Simpson rule over 2 vn intervals
  double ddv = static_cast<double>(vmax - v1) * 0.5 / vn;
  double vv = v1;
  double sf = 0.5 * f(vv, v0);
  for (int i = 0; i < vn; i++) {
    vv += ddv;
    sf += 2 * f(vv, v0);
    vv += ddv;
    sf += f(vv, v0);
  }
  sf -= 0.5 * f(vmax, v0);
  sf = 2 * sf * ddv / 3.0;

  const double ds = sf / vn;  // integral between two table entries
  double ss = ds / 2.0;       // integral up to the next entry
  double sumf = 0;
  vv = v1;
  int ii = 0;
  double ff = f(vv, v0);
  while (ii < vn) {
    // a piece of at most 0.45 ds where the shape is large, 1/128 where it is small
    ddv = 0.0078125;
    if (ff > 0 && !(0.45 * ds / ff > ddv)) ddv = 0.45 * ds / ff;
    double ddf, fend;
    for (;;) {
      fend = f(vv + 2 * ddv, v0);
      ddf = (ddv / 3.0) * (ff + 4 * f(vv + ddv, v0) + fend);
      if (ddf < ds) break;
      ddv *= 0.5;  // a piece never holds a whole spacing, so at most one entry falls in it
    }
    vv += 2 * ddv;
    ff = fend;  // the shape at the new start, already evaluated at this very point
    sumf += ddf;
    if (sumf < ss) continue;
    vx[ii] = static_cast<float>(vv - (sumf - ss) * ddv / ddf);
    ii++;
    ss += ds;
  }
  return sf;
}

}  // namespace tesmo
