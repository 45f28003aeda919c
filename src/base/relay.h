// Work one thread hands out while it runs a serial task (the neutral collisions, which draw
// random numbers): it releases items as they become ready, and every thread of the team takes
// them, the serial thread too while it waits for some of them and once its task is done. Each
// item is done once, by whichever thread takes it, so what an item computes must not depend on
// the thread.
#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include "base/fatal.h"

namespace tesmo {

template <class Item>
class Relay {
 public:
  // Room for `capacity` items, taken by a team of `threads`; their storage is made as it fills.
  Relay(std::size_t capacity, int threads)
      : capacity_(std::min<std::size_t>(capacity, CLOSED - 1)),
        blocks_(capacity_ / BLOCK + 1),
        spins_(threads <= cores_free() ? SPINS : 0) {}

  // The serial thread: n more items, made known at once (a sleeping thread is woken by a system
  // call); what it wrote before is seen by the thread that takes them.
  void release(const Item* it, int n) {
    if (n <= 0) return;
    const int a = avail_.load(std::memory_order_relaxed);
    if (static_cast<std::size_t>(a) + static_cast<std::size_t>(n) > capacity_)
      throw Fatal("internal: more work handed out than the relay holds", false);
    for (int k = 0; k < n; k++) {
      const std::size_t q = static_cast<std::size_t>(a + k);
      std::unique_ptr<Item[]>& b = blocks_[q / BLOCK];
      if (!b) b = std::make_unique<Item[]>(BLOCK);
      b[q % BLOCK] = it[k];
    }
    avail_.store(a + n, std::memory_order_release);
    avail_.notify_all();
  }

  // The serial thread: no more items.
  void close() {
    avail_.fetch_or(CLOSED, std::memory_order_release);
    avail_.notify_all();
  }

  // Every thread: takes items and does them until the relay is closed and every item is taken.
  // A waiting thread first spins for a while, as the OpenMP runtime's threads do between
  // parallel regions: the serial task releases items every few hundred microseconds, and a
  // thread put to sleep each time wakes late and slows the phases after it too. Past the spin
  // it sleeps until woken. A team of more threads than the cores this process may run on does
  // not spin at all: a spinning thread would take the serial task's core (eight threads on two
  // cores ran the collisional bench deck at 9.2 ns per particle-step, against 4.1 before).
  template <class Do>
  void work(const Do& d) {
    for (int spins = 0;;) {
      int q;
      if (take(q)) {
        d(item(q));
        spins = 0;
        continue;
      }
      const int a = avail_.load(std::memory_order_acquire);
      if ((a & CLOSED) && next_.load(std::memory_order_relaxed) >= (a & ~CLOSED)) return;
      if (spins++ < spins_)
        pause();
      else
        avail_.wait(a, std::memory_order_acquire);
    }
  }

  // The serial thread, waiting for its items: takes items and does them until done() holds.
  template <class Do, class Done>
  void help(const Do& d, const Done& done) {
    while (!done()) {
      int q;
      if (take(q))
        d(item(q));
      else if (spins_ > 0)
        pause();
      else
        std::this_thread::yield();  // the threads it waits for may need this core
    }
  }

 private:
  // The next released item not yet taken, if there is one.
  bool take(int& q) {
    int n = next_.load(std::memory_order_relaxed);
    for (;;) {
      const int a = avail_.load(std::memory_order_acquire) & ~CLOSED;
      if (n >= a) return false;
      if (next_.compare_exchange_weak(n, n + 1, std::memory_order_relaxed)) {
        q = n;
        return true;
      }
    }
  }
  const Item& item(int q) const {
    const std::size_t i = static_cast<std::size_t>(q);
    return blocks_[i / BLOCK][i % BLOCK];
  }
  // The cores this process may run on.
  static int cores_free() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return CPU_COUNT(&set);
  }
  static void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }

  static constexpr int CLOSED = 1 << 30;
  static constexpr std::size_t BLOCK = 4096;  // items per block of storage [items]
  static constexpr int SPINS = 1 << 16;  // 1.6 ms of spinning on the benchmark machine [pauses]
  std::size_t capacity_;                 // [items]
  std::vector<std::unique_ptr<Item[]>> blocks_;
  int spins_;                  // how long a waiting thread spins before it sleeps [pauses]
  std::atomic<int> avail_{0};  // items released, with CLOSED once the relay is closed
  std::atomic<int> next_{0};   // the next item number to be taken
};

}  // namespace tesmo
