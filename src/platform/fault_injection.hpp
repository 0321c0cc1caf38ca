#pragma once
// Test seam of the file layer: make a chosen system call fail with a chosen
// errno, so that the "nothing lost" paths of moves and writes can be tested.
// Armed failures are process-wide and are consumed in the order they were
// armed; production code never arms one.
#include <functional>

namespace vantrel::platform::testing {

// `AlteredWrite` is no failure: the write succeeds with its first byte
// changed, as a faulty disk or cable would leave it (the errno is not used).
enum class Op { Open, Read, Write, AlteredWrite, Fsync, Rename, Link, Unlink, Xattr, Trash };

// The call of `op` after `skip` further successful ones fails with `err`.
void fail_next(Op op, int err, int skip = 0);
// Runs `action` just before the next call of `op` (after `skip` further
// ones), which then goes ahead for real: a change made by someone else at
// the worst moment, e.g. a file put at a move's target.
void before_next(Op op, std::function<void()> action, int skip = 0);
// Runs `action` just after the next call of `op` (after `skip` further
// ones) went ahead: a sudden end right after a file change. Called for the
// calls that change files (Rename, Link, Unlink, Trash).
void after_next(Op op, std::function<void()> action, int skip = 0);
// Disarms every failure and action still armed.
void clear_failures();

// Used by the file layer: runs an action armed for this call of `op`, then
// gives 0 or the errno armed for it.
int injected(Op op);
// Used by the file layer after a call of `op` succeeded: runs an action armed
// for after it.
void succeeded(Op op);

// Disarms on scope exit, so one test cannot leak a failure into the next.
struct FailureScope {
  FailureScope() = default;
  FailureScope(const FailureScope&) = delete;
  FailureScope& operator=(const FailureScope&) = delete;
  ~FailureScope() { clear_failures(); }
};

}  // namespace vantrel::platform::testing
