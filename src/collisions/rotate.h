// The turn of a vector u = (ux, uy, uz) of length U by the polar angle chi at the azimuth phi,
// about u itself, written for an axis u off the z axis (up = |(ux, uy)| > 0): the result is
// k u + chi's part across u, so k = cos chi gives the turned vector of a unit u (U = 1) and
// k = cos chi - 1 gives the change of u.
#pragma once

namespace tesmo {

struct Turned {
  double x, y, z;
};

inline Turned turn(double ux, double uy, double uz, double up, double U, double k, double cosphi,
                   double sinphi, double sinchi) {
  const double A = sinphi * sinchi / up, B = cosphi * sinchi / up;
  return {ux * k + ux * uz * B - uy * U * A, uy * k + uy * uz * B + ux * U * A,
          uz * k - up * up * B};
}

}  // namespace tesmo
