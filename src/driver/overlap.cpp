// The neutral collisions of a fast run on one thread, while the other threads form the node
// counts of the particles the collisions have settled. The collisions draw random numbers and
// stay serial; once a species has had its last pick of the step, its particles below the
// picked block stay where they are, and the full chunks among them are handed to the other
// threads. The charge assignment then forms only the chunks that are left, and adds every
// chunk's sums in chunk order, so the node counts are those of a plain run to the bit.
#include <omp.h>

#include <exception>
#include <vector>

#include "base/relay.h"
#include "collisions/collisions.h"
#include "driver/ardun.h"
#include "driver/driver.h"
#include "fields/fields.h"

namespace tesmo {

namespace {

// Hands a settled species' full chunks to the threads.
class HandOut final : public Settled {
 public:
  HandOut(CountsAhead& ahead, Relay<ChunkItem>& relay) : ahead_(ahead), relay_(relay) {}
  void settled(int sp, int below) override {
    const int n = below / CHUNK;  // the chunks wholly below: full now and at the step's end
    ahead_.formed[static_cast<std::size_t>(sp)] = n;
    ahead_.sums.room(sp, n);
    batch_.clear();
    for (int c = 0; c < n; c++) batch_.push_back({sp, c});
    relay_.release(batch_.data(), n);
  }

 private:
  CountsAhead& ahead_;
  Relay<ChunkItem>& relay_;
  std::vector<ChunkItem> batch_;
};

}  // namespace

bool counts_during_collisions(const Sim& s) {
  if (s.Nnum == 0 || s.qtp != 0 || omp_get_max_threads() < 2) return false;
  // Coulomb collisions come between the two and may reorder the particles
  if (s.ccc != 0 && s.tstep % s.cc_step == 0) return false;
  long all = 0;
  for (int isp = 0; isp < s.nsp; isp++) all += s.np[isp];
  return all >= PARALLEL_MIN;
}

void collide_and_count(Sim& s, CountsAhead& ahead) {
  // a species settles once, below at most MAXLEN particles
  Relay<ChunkItem> relay(static_cast<std::size_t>(s.nsp) *
                         static_cast<std::size_t>(s.MAXLEN / CHUNK));
  HandOut hand_out(ahead, relay);
  std::exception_ptr failed;
#pragma omp parallel
  {
    if (omp_get_thread_num() == 0) {
      try {
        mcc(s, &hand_out);
      } catch (...) {
        failed = std::current_exception();
      }
      relay.close();
    }
    relay.work([&s, &ahead](const ChunkItem& it) {
      weigh_full_chunk(s, it.set, it.chunk, ahead.sums.slot(it.set, it.chunk));
    });
  }
  if (failed) std::rethrow_exception(failed);
}

}  // namespace tesmo
