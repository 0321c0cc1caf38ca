/*
 * Lets a test make chosen file operations fail or run an action around them. Tests arm entries in
 * three lists; injected() is the hook before an operation and returns the error to fake, or 0, and
 * succeeded() is the hook after it. Each entry fires once and is then removed. One mutex guards
 * the lists.
 */
#include "platform/fault_injection.hpp"

#include <atomic>
#include <mutex>
#include <vector>

namespace vantrel::platform::testing {

namespace {
struct Armed {
  Op op;
  int err;
  // Matching calls to let through first: with 2, the third call fails.
  int skip;
};
std::mutex g_mutex;
std::vector<Armed> g_armed;
struct Action {
  Op op;
  std::function<void()> run;
  int skip;
};
std::vector<Action> g_actions;  // before a call
std::vector<Action> g_after;    // after a call

// The action armed in `list` for this call of `op`, taken out of the list.
std::function<void()> take_action(std::vector<Action>& list, Op op) {
  // A call reaches just the first entry for its op. A second entry for the same op starts counting
  // its skip once the first has been taken.
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->op != op) continue;
    if (it->skip > 0) {
      --it->skip;
      return {};
    }
    auto run = std::move(it->run);
    list.erase(it);
    return run;
  }
  return {};
}
// Lets calls return without the mutex while nothing is armed.
std::atomic<bool> g_any{false};
}  // namespace

void fail_next(Op op, int err, int skip) {
  std::lock_guard lock(g_mutex);
  g_armed.push_back({op, err, skip});
  g_any.store(true, std::memory_order_release);
}

void before_next(Op op, std::function<void()> action, int skip) {
  std::lock_guard lock(g_mutex);
  g_actions.push_back({op, std::move(action), skip});
  g_any.store(true, std::memory_order_release);
}

void after_next(Op op, std::function<void()> action, int skip) {
  std::lock_guard lock(g_mutex);
  g_after.push_back({op, std::move(action), skip});
  g_any.store(true, std::memory_order_release);
}

void clear_failures() {
  std::lock_guard lock(g_mutex);
  g_armed.clear();
  g_actions.clear();
  g_after.clear();
  g_any.store(false, std::memory_order_release);
}

int injected(Op op) {
  if (!g_any.load(std::memory_order_acquire)) return 0;
  std::function<void()> action;
  {
    std::lock_guard lock(g_mutex);
    action = take_action(g_actions, op);
  }
  if (action) action();  // outside the lock: it may use the file layer itself
  // Locked afresh, so a failure that the action has just armed can already hit this call.
  std::lock_guard lock(g_mutex);
  for (auto it = g_armed.begin(); it != g_armed.end(); ++it) {
    if (it->op != op) continue;
    if (it->skip > 0) {
      --it->skip;
      return 0;
    }
    int err = it->err;
    g_armed.erase(it);
    // The flag may drop only when all three lists are empty, or actions still waiting would be
    // passed over.
    if (g_armed.empty() && g_actions.empty() && g_after.empty()) g_any.store(false, std::memory_order_release);
    return err;
  }
  return 0;
}

void succeeded(Op op) {
  if (!g_any.load(std::memory_order_acquire)) return;
  std::function<void()> action;
  {
    std::lock_guard lock(g_mutex);
    action = take_action(g_after, op);
  }
  // Run after the lock is released, since the action may arm entries or call the hooks itself.
  if (action) action();
}

}  // namespace vantrel::platform::testing
