// Surface processes of one wall hit: every emission channel of the primary species, in random
// order, emits whole secondaries and one more with the fractional yield, while the primary's
// energy lasts. Secondaries leaving the left wall take their charge from its collected charge.
#include "driver/ardun.h"
#include "random/prest.h"
#include "sources/sources.h"

namespace tesmo {

namespace {

// Random order of the channels, drawn by moving a random remaining entry to the front.
void channel_order(Sim& s, int n, int order[3]) {
  int list[3] = {0, 1, 2};
  if (n == 1) {
    order[0] = 0;
    return;
  }
  for (int j = n - 1; j >= 0; j--) {
    int r = static_cast<int>(frand(s) * static_cast<float>(j + 1));
    if (r > j) r = j;
    order[j] = list[r];
    list[r] = list[j];
  }
}

}  // namespace

void surfphys(Sim& s, int iisp, float sigmd, float dum, int k) {
  const int n = s.Nsec[iisp];
  if (n < 1) return;
  int order[3];
  channel_order(s, n, order);
  float E = dum;  // the primary's energy left, shared by the channels of this hit
  for (int j = 0; j < n; j++) {
    const int ch = order[j];
    const float ew = s.Ew[iisp][ch][k], En = s.E0[iisp][ch][k], vt = s.Tseec[iisp][ch][k];
    const float seec = s.seec[iisp][ch][k];
    const int type = s.sectype[iisp][ch];
    const int e = s.secsp[iisp][ch];
    const int itp = s.injtype[iisp][ch][k];
    // oblique incidence raises the yield, up to a secant of 2
    const float m = sigmd < 2 ? seec * sigmd : 2 * seec;
    float gamma;
    if (type == 0 || type == 1) {
      if (!(E >= ew)) continue;
      if (type == 0)
        gamma_ee(&gamma, E, m, En);
      else
        gamma_ie(&gamma, E, m, En);
    } else {
      gamma = seec;
    }
    // electron-like emission needs energy strictly above the cost, the others at least the cost
    while (frand(s) < gamma && (type == 0 ? E > ew : E >= ew)) {
      E -= ew;
      secinj(s, iisp, e, itp, &E, vt, k);
      gamma -= 1;
      if (k == 0) s.jwall[e] -= s.q[e];
    }
  }
}

}  // namespace tesmo
