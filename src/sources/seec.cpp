// Secondary-emission yields: the electron-like curve that peaks at the energy of maximum yield,
// and ion-induced kinetic emission that grows linearly with the speed above a threshold.
#include <cmath>

#include "sources/sources.h"

namespace tesmo {

// gamma = sigmd x exp(2 (1 - sqrt x)), x = Ep/En: equal to sigmd at Ep = En.
void gamma_ee(float* mag, float Ep, float sigmd, float En) {
  const float x = Ep / En;
  *mag = static_cast<float>(static_cast<double>(sigmd * x) *
                            std::exp(2.0 * (1.0 - std::sqrt(static_cast<double>(x)))));
}

// gamma = sigmd (v - En) for a primary faster than the threshold speed En, else 0.
void gamma_ie(float* mag, float Ep, float sigmd, float En) {
  const float v =
      static_cast<float>(std::sqrt(std::fabs(static_cast<double>(Ep))) - static_cast<double>(En));
  *mag = v < 0 ? 0.0f : sigmd * v;
}

}  // namespace tesmo
