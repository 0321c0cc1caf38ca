/*
 * Runs submitted jobs, taken in order of arrival, on threads that are added on demand up to a cap
 * and end only at destruction, after the queue has been drained.
 */
#include "core/app/thread_pool.hpp"

#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace vantrel::app {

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
  {
    std::lock_guard lk(mu_);
    jobs_.push_back(std::move(job));
    // A woken thread counts as idle until it holds the lock again, so idle_ is compared with the
    // queue length: one idle thread and two waiting jobs start another thread.
    if (idle_ < jobs_.size() && threads_.size() < max_) spawn_locked();
  }
  cv_.notify_one();
}

size_t ThreadPool::thread_count() {
  std::lock_guard lk(mu_);
  return threads_.size();
}

void ThreadPool::loop() {
  std::unique_lock lk(mu_);
  while (true) {
    ++idle_;
    cv_.wait(lk, [&] { return stop_ || !jobs_.empty(); });
    --idle_;
    if (jobs_.empty()) return;  // stopping and drained
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    // The job runs unlocked, so that others run beside it and it may itself call submit.
    lk.unlock();
    job();
    lk.lock();
  }
}

}  // namespace vantrel::app
