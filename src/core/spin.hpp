#pragma once
// Short waits without sleeping, for hand-offs between threads that usually
// complete within microseconds: a sleeping thread costs a futex call and a
// trip through the scheduler to wake, often more than the work handed over.
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace vantrel {

inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Polls `ready` for up to `limit`; gives up its processor now and then, so
// that on a machine with more runnable threads than processors the thread it
// waits for can run. True when `ready` held.
template <class Ready>
bool spin_until(Ready&& ready, std::chrono::nanoseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (unsigned n = 1;; ++n) {
    if (ready()) return true;
    if (n % 64 == 0) {
      if (std::chrono::steady_clock::now() >= until) return ready();
      std::this_thread::yield();
    } else {
      cpu_relax();
    }
  }
}

// One value handed from the thread that produces it to the one thread that
// waits for it. Shared by both (std::shared_ptr), so that the producer may
// still be inside `set` when the waiter has taken the value and gone.
template <class T>
class Handoff {
 public:
  void set(T value) {
    value_.emplace(std::move(value));
    state_.store(1, std::memory_order_release);
    state_.notify_one();
  }
  // Waits (watching for `spin` first, then asleep) and takes the value.
  T take(std::chrono::nanoseconds spin = std::chrono::microseconds(100)) {
    if (!spin_until([this] { return state_.load(std::memory_order_acquire) != 0; }, spin)) {
      while (state_.load(std::memory_order_acquire) == 0) state_.wait(0, std::memory_order_acquire);
    }
    return std::move(*value_);
  }

 private:
  std::atomic<int> state_{0};
  std::optional<T> value_;
};

// A mutex for sections of a few microseconds that many threads enter: a
// thread that finds it held watches for a short while before it sleeps. With
// a plain mutex the lock passes through a sleeping thread's wake-up and lies
// unused meanwhile, which, under contention, costs more than the sections
// themselves. Not recursive.
class SpinMutex {
 public:
  void lock() {
    if (try_lock()) return;
    if (spin_until([this] { return state_.load(std::memory_order_relaxed) == 0 && try_lock(); }, kSpin)) return;
    // 2: held, and someone may sleep on it; whoever unlocks wakes one.
    int seen = state_.exchange(2, std::memory_order_acquire);
    while (seen != 0) {
      state_.wait(2, std::memory_order_relaxed);
      seen = state_.exchange(2, std::memory_order_acquire);
    }
  }
  bool try_lock() {
    int expected = 0;
    return state_.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
  }
  void unlock() {
    if (state_.exchange(0, std::memory_order_release) == 2) state_.notify_one();
  }

 private:
  static constexpr std::chrono::microseconds kSpin{20};
  std::atomic<int> state_{0};  // 0 free, 1 held, 2 held with possible sleepers
};

}  // namespace vantrel
