// Volume sources, heating, and the particles that the walls emit.
#pragma once

namespace tesmo {

struct Sim;

void psrc(Sim& s);              // the first volume source: new particles of every primary species
void psrc1(Sim& s);             // the second volume source
float t_src(Sim& s, int iisp);  // rate factor of the second source at this step
// Fresh velocity for particle j from the first (second) source's distribution, with the sign
// of k along the field.
void heatup(Sim& s, int iisp, int j, int k);
void heatup1(Sim& s, int iisp, int j, int k);

// Secondary emission of one wall hit (energy dum, secant sigmd of the incidence angle).
void surfphys(Sim& s, int iisp, float sigmd, float dum, int k);
void gamma_ee(float* mag, float Ep, float sigmd, float En);  // electron-like yield
void gamma_ie(float* mag, float Ep, float sigmd, float En);  // ion-induced kinetic yield
// One secondary of species isp from wall k; *E is the primary's energy left, reduced here.
void secinj(Sim& s, int ipr, int isp, int itp, float* E, float svt, int k);

}  // namespace tesmo
