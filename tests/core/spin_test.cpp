// The watch-then-sleep primitives: no lost wake-up when the other side comes
// later than the watch, and mutual exclusion when holders outlast it.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/spin.hpp"

namespace vantrel {
namespace {

using namespace std::chrono_literals;

TEST(Handoff, ValueArrivesBeforeDuringOrAfterTheWatch) {
  for (auto delay : {0us, 10us, 5000us}) {
    auto h = std::make_shared<Handoff<std::string>>();
    std::thread producer([h, delay] {
      std::this_thread::sleep_for(delay);
      h->set("answer");
    });
    EXPECT_EQ(h->take(std::chrono::microseconds(50)), "answer");
    producer.join();
  }
}

TEST(SpinMutex, ExcludesWhetherWaitersWatchOrSleep) {
  SpinMutex mu;
  long counter = 0;  // plain: only the lock keeps it whole
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        std::lock_guard lk(mu);
        long seen = counter;
        // Now and then a hold far longer than the watch, so waiters sleep.
        if ((i + t) % 500 == 0) std::this_thread::sleep_for(200us);
        counter = seen + 1;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(counter, 16000);
  EXPECT_TRUE(mu.try_lock());
  EXPECT_FALSE(mu.try_lock());
  mu.unlock();
}

}  // namespace
}  // namespace vantrel
