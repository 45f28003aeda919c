// Work one thread hands out while it runs a serial task (the neutral collisions, which draw
// random numbers): it releases items one by one as they become ready, and every thread of the
// team takes them, the serial thread too once its task is done. Each item is done once, by
// whichever thread takes it, so what an item computes must not depend on the thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

namespace tesmo {

template <class Item>
class Relay {
 public:
  explicit Relay(std::size_t capacity) : items_(capacity) {}

  // The serial thread: n more items, made known at once (a waiting thread is woken by a system
  // call); what it wrote before is seen by the thread that takes them.
  void release(const Item* it, int n) {
    if (n <= 0) return;
    const int a = avail_.load(std::memory_order_relaxed);
    for (int k = 0; k < n; k++) items_[static_cast<std::size_t>(a + k)] = it[k];
    avail_.store(a + n, std::memory_order_release);
    avail_.notify_all();
  }

  // The serial thread: no more items.
  void close() {
    avail_.fetch_or(CLOSED, std::memory_order_release);
    avail_.notify_all();
  }

  // Every thread: takes items and does them until the relay is closed and none is left. A
  // thread takes the next number first and then waits until that item is released (or the
  // relay closes without it), so every released item is taken exactly once.
  // A waiting thread first spins for a while, as the OpenMP runtime's threads do between
  // parallel regions: the serial task releases items every few hundred microseconds, and a
  // thread put to sleep each time wakes late and slows the phases after it too. Past the
  // spin it sleeps until woken, so that a machine with fewer free cores than threads is not
  // kept busy.
  template <class Do>
  void work(const Do& d) {
    for (;;) {
      const int q = next_.fetch_add(1, std::memory_order_relaxed);
      for (int spins = 0;; spins++) {
        const int a = avail_.load(std::memory_order_acquire);
        if (q < (a & ~CLOSED)) break;
        if (a & CLOSED) return;
        if (spins < SPINS)
          pause();
        else
          avail_.wait(a, std::memory_order_acquire);
      }
      d(items_[static_cast<std::size_t>(q)]);
    }
  }

 private:
  static constexpr int CLOSED = 1 << 30;
  static constexpr int SPINS = 1 << 16;  // 1.6 ms of spinning on the benchmark machine [pauses]
  static void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  std::vector<Item> items_;
  std::atomic<int> avail_{0};  // items released, with CLOSED once the relay is closed
  std::atomic<int> next_{0};   // the next item number to be taken
};

}  // namespace tesmo
