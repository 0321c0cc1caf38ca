#pragma once
// Fixed and growing thread pools for the bridge's tasks. A thread that cannot
// be created ends the process (message on stderr, then abort).
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vantrel::app {

class ThreadPool {
 public:
  // `min_threads` start at once; with `max_threads` above it the pool adds a
  // thread whenever a job arrives and no thread is idle, so a long job never
  // holds up the ones behind it while there is room to grow.
  ThreadPool(std::string name, size_t min_threads, size_t max_threads);
  ~ThreadPool();  // runs the queued jobs to their end, then joins
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  void submit(std::function<void()> job);
  size_t thread_count();

 private:
  void spawn_locked();
  void loop();
  // Watches the queue for a short while without sleeping, until a job (or
  // the stop) shows up.
  void spin_for_work();

  std::string name_;
  size_t max_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  size_t idle_ = 0;      // threads waiting for a job, spinning or asleep
  size_t sleeping_ = 0;  // of those, the ones asleep on `cv_`
  size_t spinning_ = 0;  // of those, the ones watching the queue
  std::atomic<bool> stop_{false};  // set under the lock, watched without it
  std::atomic<size_t> queued_{0};  // jobs_.size(), readable without the lock
};

}  // namespace vantrel::app
