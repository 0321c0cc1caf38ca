#pragma once
// Test seam of the file layer: make a chosen system call fail with a chosen
// errno, so that the "nothing lost" paths of moves and writes can be tested.
// Armed failures are process-wide and are consumed in the order they were
// armed; production code never arms one.
namespace vantrel::platform::testing {

enum class Op { Open, Read, Write, Fsync, Rename, Link, Unlink, Xattr, Trash };

// The call of `op` after `skip` further successful ones fails with `err`.
void fail_next(Op op, int err, int skip = 0);
// Disarms every failure still armed.
void clear_failures();

// Used by the file layer: 0, or the errno armed for this call of `op`.
int injected(Op op);

// Disarms on scope exit, so one test cannot leak a failure into the next.
struct FailureScope {
  FailureScope() = default;
  FailureScope(const FailureScope&) = delete;
  FailureScope& operator=(const FailureScope&) = delete;
  ~FailureScope() { clear_failures(); }
};

}  // namespace vantrel::platform::testing
