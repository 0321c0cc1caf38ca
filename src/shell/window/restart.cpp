#include "shell/window/restart.hpp"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <thread>

extern char** environ;

namespace vantrel::shell {

Result<pid_t> spawn_successor(const std::string& exe, const std::vector<std::string>& args) {
  std::vector<std::string> env_strings;
  std::string_view wait_key = kRestartWaitEnv;
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    if (entry.starts_with(wait_key) && entry.size() > wait_key.size() && entry[wait_key.size()] == '=') continue;
    env_strings.emplace_back(entry);
  }
  env_strings.push_back(std::string(wait_key) + "=" + std::to_string(getpid()));

  std::vector<char*> argv, envp;
  std::vector<std::string> arg_copy = args.empty() ? std::vector<std::string>{exe} : args;
  for (auto& a : arg_copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);

  // The successor inherits nothing but the standard streams: an inherited
  // connection or listening socket would stay open, unanswered, for as long
  // as the successor runs.
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addclosefrom_np(&fa, 3);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return Error::io(rc, "starting " + exe);
  return pid;
}

void restart_process(const std::vector<std::string>& args) {
  std::fflush(stdout);
  std::fflush(stderr);
  // Started by its real path, so that the successor keeps the program's name
  // ("exe" otherwise); by the link when the file has gone.
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !std::filesystem::exists(exe)) exe = "/proc/self/exe";
  auto started = spawn_successor(exe.string(), args);
  if (!started) std::fprintf(stderr, "restart failed: %s\n", started.error().display().c_str());
  std::fflush(stderr);
  _exit(0);
}

bool wait_for_exit(pid_t pid, std::chrono::milliseconds limit) {
  if (pid <= 0) return true;
  auto deadline = std::chrono::steady_clock::now() + limit;
#ifdef SYS_pidfd_open
  int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0 && errno == ESRCH) return true;
  if (fd >= 0) {
    // Readable once the process has ended (also while it is an unreaped zombie).
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        close(fd);
        return false;
      }
      pollfd p{fd, POLLIN, 0};
      int rc = poll(&p, 1, static_cast<int>(left.count()));
      if (rc > 0) {
        close(fd);
        return true;
      }
      if (rc < 0 && errno != EINTR) break;
    }
    close(fd);
  }
#endif
  // Without pidfd: ask until the process is gone.
  while (std::chrono::steady_clock::now() < deadline) {
    if (kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void wait_for_predecessor() {
  const char* value = std::getenv(kRestartWaitEnv);
  if (!value || !*value) return;
  char* end = nullptr;
  long pid = std::strtol(value, &end, 10);
  unsetenv(kRestartWaitEnv);
  if (!end || *end != '\0' || pid <= 0) return;
  // We are the old process's child: once our parent changed, it has ended.
  if (getppid() != static_cast<pid_t>(pid)) return;
  if (!wait_for_exit(static_cast<pid_t>(pid), std::chrono::seconds(30)))
    std::fprintf(stderr, "restart: the previous process (%ld) has not ended after 30 s; starting anyway\n", pid);
}

}  // namespace vantrel::shell
