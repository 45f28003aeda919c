// Release, at the end of start-up, of the storage that only the initial load needs, and of the
// injection and emission families that no species uses.
#include <algorithm>

#include "driver/ardun.h"
#include "particles/particles.h"

namespace tesmo {

namespace {
template <class V>
void release(V& v) {
  V().swap(v);
}
bool none(const ivec& v) {
  return std::all_of(v.begin(), v.end(), [](int k) { return k == 0; });
}
}  // namespace

void memfree(Sim& s) {
  release(s.vpart);
  release(s.vpar0);
  release(s.vperpt);
  release(s.vperp0);
  release(s.Index);
  if (none(s.inject)) {
    release(s.enter);
    release(s.vnpart);
    release(s.vnperpt);
    release(s.vnpar0);
    release(s.vnperp0);
    release(s.parvell);
    release(s.parvelr);
  }
  if (none(s.Nsec)) {
    release(s.secsp);
    release(s.sectype);
    release(s.injtype);
    release(s.seec);
    release(s.Tseec);
    release(s.Ew);
    release(s.E0);
  }
  if (none(s.i_t)) release(s.c_omt);
}

}  // namespace tesmo
