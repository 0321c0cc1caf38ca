// Restart: the new process is told whom to wait for, and waits.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "shell/window/restart.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::shell {
namespace {

using namespace std::chrono_literals;

pid_t child_that_lives(std::chrono::milliseconds life) {
  pid_t pid = fork();
  if (pid == 0) {
    std::this_thread::sleep_for(life);
    _exit(0);
  }
  return pid;
}

TEST(WindowRestart, WaitReturnsOnlyAfterTheProcessEnded) {
  pid_t pid = child_that_lives(300ms);
  ASSERT_GT(pid, 0);
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_TRUE(wait_for_exit(pid, 10s));
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 250ms);
  // It has ended (an unreaped zombie by now): reaping does not block.
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), pid);
}

TEST(WindowRestart, WaitGivesUpAtItsLimit) {
  pid_t pid = child_that_lives(5s);
  ASSERT_GT(pid, 0);
  EXPECT_FALSE(wait_for_exit(pid, 100ms));
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  // A process that is gone already needs no waiting.
  EXPECT_TRUE(wait_for_exit(pid, 100ms));
}

TEST(WindowRestart, SuccessorLearnsWhomToWaitFor) {
  test::TempDir tmp;
  auto out = tmp / "pid";
  setenv(kRestartWaitEnv, "1", 1);  // an earlier value is replaced, not doubled
  auto pid = spawn_successor("/bin/sh", {"sh", "-c", "printf %s \"$VANTREL_RESTART_WAIT_PID\" > \"$0\"", out.string()});
  unsetenv(kRestartWaitEnv);
  ASSERT_TRUE(pid.ok()) << pid.error().display();
  int status = 0;
  ASSERT_EQ(waitpid(*pid, &status, 0), *pid);
  EXPECT_EQ(test::read_file(out), std::to_string(getpid()));

  EXPECT_FALSE(spawn_successor("/nonexistent/vantrel", {"vantrel"}).ok());
}

TEST(WindowRestart, PredecessorWaitClearsTheVariable) {
  // Not our parent: the old process has ended already, nothing to wait for.
  setenv(kRestartWaitEnv, std::to_string(getppid() + 100000).c_str(), 1);
  auto t0 = std::chrono::steady_clock::now();
  wait_for_predecessor();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
  EXPECT_EQ(std::getenv(kRestartWaitEnv), nullptr);
}

// The whole road: a successor started by a live process waits until that
// process has ended before it goes on.
TEST(WindowRestart, SuccessorStartsWorkOnlyAfterTheOldProcessEnded) {
  test::TempDir tmp;
  auto order = tmp / "order";
  pid_t old = fork();
  if (old == 0) {
    // The "old process": starts a successor that waits for it, then ends a
    // little later than a start would take.
    pid_t successor = fork();
    if (successor == 0) {
      setenv(kRestartWaitEnv, std::to_string(getppid()).c_str(), 1);
      wait_for_predecessor();
      FILE* f = std::fopen(order.c_str(), "a");
      std::fputs("new\n", f);
      std::fclose(f);
      _exit(0);
    }
    std::this_thread::sleep_for(300ms);
    FILE* f = std::fopen(order.c_str(), "a");
    std::fputs("old\n", f);
    std::fclose(f);
    _exit(0);
  }
  ASSERT_GT(old, 0);
  waitpid(old, nullptr, 0);
  for (int i = 0; i < 200 && test::read_file(order).find("new") == std::string::npos; ++i)
    std::this_thread::sleep_for(20ms);
  EXPECT_EQ(test::read_file(order), "old\nnew\n");
}

}  // namespace
}  // namespace vantrel::shell
