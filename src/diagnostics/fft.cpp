// Fast Fourier transforms in single precision: the radix-2 complex transform, in place with
// bit-reversed reordering, and the transform of real data packed into half as many complex
// values. The twiddle factors follow the recurrence w <- w + w (cos theta - 1 + i sin theta),
// in double precision, which keeps them accurate over long stages.
#include <cmath>
#include <utility>

#include "base/constants.h"
#include "diagnostics/diagnostics.h"

namespace tesmo {

namespace {

// Puts complex value i at the bit-reversed index of i.
void bit_reverse(float* data, int nn) {
  int j = 0;
  for (int i = 0; i < nn; i++) {
    if (j > i) {
      std::swap(data[2 * i], data[2 * j]);
      std::swap(data[2 * i + 1], data[2 * j + 1]);
    }
    // add one to j counting from its highest bit down
    int m = nn >> 1;
    while (m >= 1 && (j & m)) {
      j ^= m;
      m >>= 1;
    }
    j |= m;
  }
}

// Steps the twiddle factor w = exp(i k theta) to k + 1: wpr = cos theta - 1, wpi = sin theta.
inline void rotate(double& wr, double& wi, double wpr, double wpi) {
  const double t = wr;
  wr = wr * wpr - wi * wpi + wr;
  wi = wi * wpr + t * wpi + wi;
}

}  // namespace

void four1(float* data, int nn, int isign) {
  if (nn < 2) return;
  bit_reverse(data, nn);
  // each stage joins transforms of length m into transforms of length 2m:
  // X_k = E_k + w^k O_k and X_{k+m} = E_k - w^k O_k with w = exp(isign i pi / m)
  for (int m = 1; m < nn; m *= 2) {
    const double theta = two_pi / (isign * 2.0 * m);
    const double half = std::sin(0.5 * theta);
    const double wpr = -2.0 * half * half, wpi = std::sin(theta);
    double wr = 1.0, wi = 0.0;
    for (int k = 0; k < m; k++) {
      for (int i = k; i < nn; i += 2 * m) {
        float* a = data + 2 * i;
        float* b = data + 2 * (i + m);
        const float tr =
            static_cast<float>(wr * static_cast<double>(b[0]) - wi * static_cast<double>(b[1]));
        const float ti =
            static_cast<float>(wr * static_cast<double>(b[1]) + wi * static_cast<double>(b[0]));
        b[0] = a[0] - tr;
        b[1] = a[1] - ti;
        a[0] += tr;
        a[1] += ti;
      }
      rotate(wr, wi, wpr, wpi);
    }
  }
}

// The 2n real samples h_j are read as n complex values z_m = h_2m + i h_2m+1 with transform Z.
// The transforms of the even and odd samples are E_k = (Z_k + conj Z_n-k)/2 and
// O_k = (Z_k - conj Z_n-k)/2i, and the transform of h is F_k = E_k + exp(i pi k/n) O_k, with
// F_n-k = conj(E_k - exp(i pi k/n) O_k). Packed result: F_0, F_n (both real), then F_1 .. F_n-1.
void realft(float* data, int n, int isign) {
  if (n < 1) return;
  const bool forward = isign == 1;
  if (forward) four1(data, n, 1);
  const double theta = (forward ? 1 : -1) * two_pi / (2.0 * n);
  const double half = std::sin(0.5 * theta);
  const double wpr = -2.0 * half * half, wpi = std::sin(theta);
  double wr = 1.0 + wpr, wi = wpi;  // exp(i theta): k starts at 1
  for (int k = 1; 2 * k < n; k++) {
    float* a = data + 2 * k;
    float* b = data + 2 * (n - k);
    if (forward) {
      const float er = 0.5f * (a[0] + b[0]), ei = 0.5f * (a[1] - b[1]);
      const float orr = 0.5f * (a[1] + b[1]), oi = -0.5f * (a[0] - b[0]);
      const float tr =
          static_cast<float>(wr * static_cast<double>(orr) - wi * static_cast<double>(oi));
      const float ti =
          static_cast<float>(wr * static_cast<double>(oi) + wi * static_cast<double>(orr));
      a[0] = er + tr;
      a[1] = ei + ti;
      b[0] = er - tr;
      b[1] = -(ei - ti);
    } else {
      // E_k = (F_k + conj F_n-k)/2, O_k = exp(-i pi k/n) (F_k - conj F_n-k)/2, Z_k = E_k + i O_k
      const float er = 0.5f * (a[0] + b[0]), ei = 0.5f * (a[1] - b[1]);
      const float dr = 0.5f * (a[0] - b[0]), di = 0.5f * (a[1] + b[1]);
      const float orr =
          static_cast<float>(wr * static_cast<double>(dr) - wi * static_cast<double>(di));
      const float oi =
          static_cast<float>(wr * static_cast<double>(di) + wi * static_cast<double>(dr));
      a[0] = er - oi;
      a[1] = ei + orr;
      b[0] = er + oi;
      b[1] = -ei + orr;
    }
    rotate(wr, wi, wpr, wpi);
  }
  // the middle value k = n/2 is its own partner and stays as it is
  const float z0r = data[0], z0i = data[1];
  if (forward) {
    data[0] = z0r + z0i;
    data[1] = z0r - z0i;
  } else {
    data[0] = 0.5f * (z0r + z0i);
    data[1] = 0.5f * (z0r - z0i);
    four1(data, n, -1);
  }
}

}  // namespace tesmo
