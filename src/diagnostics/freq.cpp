// Spectra of the circuit current and the potential at the two probes: amplitude and phase of
// every frequency i*df below the Nyquist frequency.
#include <cmath>
#include <vector>

#include "base/constants.h"
#include "diagnostics/diagnostics.h"
#include "driver/ardun.h"

namespace tesmo {

void freqanalysis(Sim& s) {
  for (int i = 0; i < s.nfft; i++) {
    s.cur_fft[i] = s.cur_hist[i];
    s.phi_fft[i] = s.phi_hist[0][i];
    s.mphi_fft[i] = s.phi_hist[1][i];
  }
  realft(s.phi_fft.data(), s.freq_hi, 1);
  realft(s.mphi_fft.data(), s.freq_hi, 1);
  realft(s.cur_fft.data(), s.freq_hi, 1);
  calfw(s, s.cur_fft.data());
  calfw(s, s.phi_fft.data());
  calfw(s, s.mphi_fft.data());
}

// The phase is that of A sin(omega t + phi): a sine has phase 0, a cosine 90.
void calfw(Sim& s, float* data) {
  const int f = s.freq_hi;
  if (f < 1) return;  // a single sample has no spectrum
  std::vector<float> amp(f), phase(f);
  amp[0] = static_cast<float>(std::fabs(static_cast<double>(data[0])) / f / 2.0);
  phase[0] = data[0] > 0 ? 0.0f : 180.0f;
  for (int i = 1; i < f; i++) {
    const float re = data[2 * i], im = data[2 * i + 1];
    const float sq = re * re + im * im;
    amp[i] = static_cast<float>(std::sqrt(static_cast<double>(sq)) / f);
    const bool none = std::fabs(re) < 1e-30f && std::fabs(im) < 1e-30f;
    phase[i] =
        none ? 0.0f
             : static_cast<float>(std::atan2(static_cast<double>(re), static_cast<double>(im)) *
                                  deg_per_rad_phase);
  }
  for (int i = 0; i < f; i++) {
    data[i] = amp[i];
    data[f + i] = phase[i];
  }
}

}  // namespace tesmo
