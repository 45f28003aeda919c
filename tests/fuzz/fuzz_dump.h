// Shared by the two dump fuzz targets: arbitrary bytes restored into a run of four species
// (two and their twins) on 8 cells with room for 64 particles each.
#pragma once

#include "driver/ardun.h"
#include "fuzz_common.h"
#include "output/output.h"

namespace tesmo::fuzz {

inline void restore_bytes(const std::uint8_t* data, size_t size, int origdmp) {
  const std::string path = write_file("fuzz.dmp", data, size);
  refusals_expected([&] {
    auto s = std::make_unique<Sim>();
    s->origdmp = origdmp;
    s->nsp = 4;
    s->nc = 8;
    s->ng = 9;
    s->xnc = 8;
    s->vscale = 1e5f;
    s->MAXLEN = 64;
    s->np.assign(4, 0);
    s->i_t.assign(4, 0);  // wall modes: the first pair absorbing, the second gyrating back
    s->i_t[1] = s->i_t[3] = 2;
    s->jwall.assign(4, 0.0f);
    s->phi.assign(9, 0.0f);
    s->x.assign(4, dvec(64, 0.0));
    for (fmat* v : {&s->vx, &s->vy, &s->vz}) v->assign(4, fvec(64, 0.0f));
    Restore(*s, path);
  });
}

}  // namespace tesmo::fuzz
