// Per-step diagnostics: long time histories, time averages of the profiles and wall fluxes,
// and the spectra of the circuit current and the probe potentials.
#pragma once

namespace tesmo {

struct Sim;

void history(Sim& s);           // the diagnostics step of one time step
void chist(Sim& s, float* jt);  // one long-history sample at index hist_hi
void newhist(Sim& s);           // keep every fourth sample, four times the interval

void avt(Sim& s, int* nrf);  // window averages of the profiles over nfft calls
void avt1(Sim& s);           // wall fluxes, probe values over nfft1 steps (with spectra)
void avt2(Sim& s);           // the same in runs without spectra

void freqanalysis(Sim& s);        // spectra of the current and the probe potentials
void calfw(Sim& s, float* data);  // packed transform to amplitudes and phases [deg]
// Forward (isign 1) transform of 2n real samples into the packed positive-frequency half;
// isign -1 inverts it, giving n times the samples. `data` points at the first sample.
void realft(float* data, int n, int isign);
// In-place complex transform of nn interleaved (re, im) values, nn a power of two:
// sum_j h_j exp(isign 2 pi i j k / nn), unnormalised. `data` points at the first value.
void four1(float* data, int nn, int isign);

}  // namespace tesmo
