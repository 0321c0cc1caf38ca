#include "app/thread_pool.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "core/spin.hpp"

namespace vantrel::app {

namespace {
// An idle thread watches the queue this long before it goes to sleep. Waking
// a sleeping thread costs a futex call and a trip through the scheduler
// (tens of microseconds on a busy machine), more than a quick command's own
// work; a job that arrives while a thread still watches starts at once.
constexpr auto kSpinTime = std::chrono::microseconds(50);
// At most this many threads of a pool watch at the same time, so that an
// idle program burns little CPU.
constexpr size_t kMaxSpinning = 2;
}  // namespace

ThreadPool::ThreadPool(std::string name, size_t min_threads, size_t max_threads)
    : name_(std::move(name)), max_(std::max(min_threads, max_threads)) {
  std::lock_guard lk(mu_);
  for (size_t i = 0; i < min_threads; ++i) spawn_locked();
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lk(mu_);
    stop_ = true;
  }
  cv_.notify_all();
  for (auto& t : threads_) t.join();
}

void ThreadPool::spawn_locked() {
  try {
    threads_.emplace_back([this] { loop(); });
  } catch (const std::system_error& e) {
    std::fprintf(stderr, "unable to create a thread for the %s pool: %s\n", name_.c_str(), e.what());
    std::abort();
  }
}

void ThreadPool::submit(std::function<void()> job) {
  bool wake = false;
  {
    std::lock_guard lk(mu_);
    jobs_.push_back(std::move(job));
    queued_.store(jobs_.size(), std::memory_order_release);
    if (idle_ < jobs_.size() && threads_.size() < max_) spawn_locked();
    // A watching thread takes the job without a wake-up; a sleeper is woken
    // only for the jobs the watchers cannot cover. A watcher that gives up
    // checks the queue under the lock before it sleeps, so no job is missed.
    wake = sleeping_ > 0 && jobs_.size() > spinning_;
  }
  if (wake) cv_.notify_one();
}

size_t ThreadPool::thread_count() {
  std::lock_guard lk(mu_);
  return threads_.size();
}

void ThreadPool::spin_for_work() {
  (void)spin_until([this] { return queued_.load(std::memory_order_acquire) > 0 || stop_.load(); }, kSpinTime);
}

void ThreadPool::loop() {
  std::unique_lock lk(mu_);
  while (true) {
    ++idle_;
    if (jobs_.empty() && !stop_.load() && spinning_ < kMaxSpinning) {
      ++spinning_;
      lk.unlock();
      spin_for_work();
      lk.lock();
      --spinning_;
    }
    ++sleeping_;
    cv_.wait(lk, [&] { return stop_ || !jobs_.empty(); });
    --sleeping_;
    --idle_;
    if (jobs_.empty()) return;  // stopping and drained
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    queued_.store(jobs_.size(), std::memory_order_release);
    lk.unlock();
    job();
    lk.lock();
  }
}

}  // namespace vantrel::app
