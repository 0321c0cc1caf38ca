#pragma once
// Restart: the program starts its own executable again with the same
// arguments and ends. The new process waits until the old one has exited
// before it touches the data folder, because an open catalog can be renamed
// under a running process (a restore swaps the data folder).
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace vantrel::shell {

// Names the process the new one waits for.
inline constexpr const char* kRestartWaitEnv = "VANTREL_RESTART_WAIT_PID";

// Starts `exe` with `args` (args[0] is the program name) and this process's
// environment plus kRestartWaitEnv = this process's id.
Result<pid_t> spawn_successor(const std::string& exe, const std::vector<std::string>& args);

// Starts /proc/self/exe with `args` and exits with code 0 at once, also when
// the start failed (that is logged).
[[noreturn]] void restart_process(const std::vector<std::string>& args);

// Waits until process `pid` has ended, at most `limit`; true when it did.
bool wait_for_exit(pid_t pid, std::chrono::milliseconds limit);

// At the very start: when this process was started by a restart, wait for
// the old process to end, then remove the variable so that children of ours
// do not wait as well.
void wait_for_predecessor();

}  // namespace vantrel::shell
