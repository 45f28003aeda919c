// The neutral collisions on one thread, and beside them on the other threads what needs no
// random number: the rest of each electron's elastic collision once its draws are taken, and
// in a fast run the node counts of the particles the collisions have settled. The collisions
// draw random numbers and stay serial; an elastic collision changes only its own electron, and
// nothing reads that electron again before the species is picked anew, which waits for it.
// Once a species has had its last pick of the step, its particles below the picked block stay
// where they are, and the full chunks among them are counted. The charge assignment then forms
// only the chunks that are left and adds every chunk's sums in chunk order, so every result is
// that of a run on one thread to the bit.
#include <omp.h>

#include <array>
#include <atomic>
#include <deque>
#include <exception>
#include <vector>

#include "base/relay.h"
#include "collisions/collisions.h"
#include "driver/ardun.h"
#include "driver/driver.h"
#include "fields/fields.h"

namespace tesmo {

namespace {

constexpr int BATCH = 32;  // elastic collisions handed out together [collisions]

// One item of work: a chunk of node counts, or a batch of elastic collisions to finish.
struct Work {
  int set = 0, chunk = 0;
  const ElasticJob* jobs = nullptr;
  int count = 0;
};

class HandOut final : public Beside {
 public:
  HandOut(Sim& s, CountsAhead* ahead, Relay<Work>& relay)
      : s_(s), ahead_(ahead), relay_(relay), pending_(static_cast<std::size_t>(s.nsp), 0) {}

  void settled(int sp, int below) override {
    if (!ahead_) return;
    const int n = below / CHUNK;  // the chunks wholly below: full now and at the step's end
    ahead_->formed[static_cast<std::size_t>(sp)] = n;
    ahead_->sums.room(sp, n);
    std::vector<Work> chunks(static_cast<std::size_t>(n));
    for (int c = 0; c < n; c++) chunks[static_cast<std::size_t>(c)] = {sp, c, nullptr, 0};
    relay_.release(chunks.data(), n);
  }

  void elastic(const ElasticJob& job) override {
    if (batches_.empty() || filled_ == BATCH) {
      batches_.emplace_back();
      filled_ = out_ = 0;
    }
    batches_.back()[static_cast<std::size_t>(filled_++)] = job;
    pending_[static_cast<std::size_t>(job.e)] = 1;
    if (filled_ == BATCH) hand_out();
  }

  void tests_done() override { hand_out(); }

  // Before species sp is picked again: every elastic collision handed out is finished.
  void finished(int sp) override {
    if (!pending_[static_cast<std::size_t>(sp)]) return;
    hand_out();
    relay_.help([this](const Work& w) { run(w); },
                [this] { return done_.load(std::memory_order_acquire) == handed_; });
    std::fill(pending_.begin(), pending_.end(), 0);
  }

  void run(const Work& w) {
    if (!w.jobs) {
      weigh_full_chunk(s_, w.set, w.chunk, ahead_->sums.slot(w.set, w.chunk));
      return;
    }
    for (int k = 0; k < w.count; k++) finish_elastic(s_, w.jobs[k]);
    done_.fetch_add(w.count, std::memory_order_release);
  }

 private:
  // Hands out the elastic collisions of the last batch not yet handed out.
  void hand_out() {
    const int n = filled_ - out_;
    if (n <= 0) return;
    const Work w{0, 0, batches_.back().data() + out_, n};
    relay_.release(&w, 1);
    handed_ += n;
    out_ = filled_;
  }

  Sim& s_;
  CountsAhead* ahead_;  // null: no node counts this step
  Relay<Work>& relay_;
  // the elastic collisions, in batches whose places stay while more are added
  std::deque<std::array<ElasticJob, BATCH>> batches_;
  int filled_ = 0;             // collisions in the last batch
  int out_ = 0;                // of them handed out
  long handed_ = 0;            // collisions handed out
  std::atomic<long> done_{0};  // of them finished
  std::vector<char> pending_;  // species with collisions handed out since the last wait
};

}  // namespace

bool collisions_beside(const Sim& s) {
  if (s.Nnum == 0 || omp_get_max_threads() < 2) return false;
  long all = 0;
  for (int isp = 0; isp < s.nsp; isp++) all += s.np[isp];
  return all >= PARALLEL_MIN;
}

bool counts_beside(const Sim& s) {
  // the moments read velocities that the collisions change, and Coulomb collisions come between
  // the two and may reorder the particles
  return s.qtp == 0 && !(s.ccc != 0 && s.tstep % s.cc_step == 0);
}

void collide_beside(Sim& s, CountsAhead* ahead) {
  // a species settles once, below at most MAXLEN particles; a pick of electrons hands out at
  // most one batch per BATCH of its particles and one more, and there are at most 24 picks
  const std::size_t most = static_cast<std::size_t>(s.MAXLEN);
  Relay<Work> relay(static_cast<std::size_t>(s.nsp) * (most / CHUNK + 1) + 24 * (most / BATCH + 2),
                    omp_get_max_threads());
  HandOut hand_out(s, ahead, relay);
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
    relay.work([&hand_out](const Work& w) { hand_out.run(w); });
  }
  if (failed) std::rethrow_exception(failed);
}

}  // namespace tesmo
