// Constants of the collision processes that follow from each gas's data-set selectors: the
// ionization and excitation energies, the scattering switches, and the ion-neutral mass ratios
// and scattering constants. A gas on table sets (selectors 5 and 8) takes its energies from
// its set and scatters isotropically.
#include <algorithm>

#include "driver/ardun.h"
#include "input/gasset.h"
#include "input/input.h"

namespace tesmo {

namespace {

// Excitation levels of the ten-level data set [eV], in the order the level tables use.
constexpr float LEVELS[11] = {0.19f,  8.4f,  0.38f,  6.0f,  9.97f, 4.5f,
                              0.977f, 14.7f, 1.627f, 0.02f, 16.1f};

void set_sctane(Sim& s, int k, float v) {
  for (int j = 0; j < 3; j++) s.sctane[j][k] = v;
}

void electron_processes(Sim& s, int k) {
  const int ion = s.Hydion[k];
  if (ion >= 1 && ion <= 3) {
    s.ionengy0[k] = 13.6f;
    set_sctane(s, k, 1.0f);
  } else if (ion == 4) {
    s.ionengy0[k] = 12.06f;
    set_sctane(s, k, 0.0f);
  } else if (ion == 5) {
    s.ionengy0[k] = s.tables[k].ionEnergy;
    set_sctane(s, k, 0.0f);
  }
  const int ex = s.Hydex[k];
  if (ex == 0) {
    s.Nexel[k] = 0;
    s.extengy0[0][k] = s.ext0[k];
    set_sctane(s, k, 1.0f);
  } else if (ex >= 1 && ex <= 3) {
    s.Nexel[k] = 0;
    s.extengy0[0][k] = 11.0f;
    set_sctane(s, k, 1.0f);
  } else if (ex == 4) {
    s.Nexel[k] = 10;
    set_sctane(s, k, 0.0f);
    for (int j = 0; j <= 10; j++) s.extengy0[j][k] = LEVELS[j];
  } else if (ex == 5) {
    const std::vector<float>& loss = s.tables[k].loss;
    s.Nexel[k] = static_cast<int>(loss.size()) - 1;
    set_sctane(s, k, 0.0f);
    for (size_t j = 0; j < loss.size(); j++) s.extengy0[j][k] = loss[j];
  }
}

float scattering_constant(int HH) {
  switch (HH) {
    case 1:
      return 150000;
    case 2:
      return 300000;
    case 3:
      return 450000;
    case 4:
      return 150000;
    case 5:
      return 225000;
    case 6:
      return 360000;
    case 8:
      return 0;  // a table set's ion scatters isotropically in the centre-of-mass frame
    default:
      return 1;
  }
}

}  // namespace

void mccpar(Sim& s) {
  read_table_sets(s);
  s.Nex = 0;
  if (s.ecollisional != 0) {
    for (int k = 0; k < s.Nnum; k++) {
      if (s.Hydex[k] == 4) s.Nex = std::max(s.Nex, 10);
      if (s.Hydex[k] == 5) s.Nex = std::max(s.Nex, static_cast<int>(s.tables[k].loss.size()) - 1);
    }
    s.extengy0.assign(s.Nex + 1, fvec(s.Nnum, 0.0f));
    for (int k = 0; k < s.Nnum; k++) electron_processes(s, k);
  }
  for (int k = 0; k < s.Nnum; k++)
    for (int k2 = 0; k2 < s.Nnum; k2++) {
      if (!s.icollisional[k][k2]) continue;
      s.nimiu[k][k2] = s.mn[k2] / (s.mn[k2] + s.m[s.icolsp[k]]);
      s.sctang[k][k2] = scattering_constant(s.HH[k][k2]);
    }
  table_frames(s);
}

}  // namespace tesmo
