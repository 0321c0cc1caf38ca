// The take-over as the real program meets it: `vantrel --serve` taking over
// an earlier folder, and a second start while another process holds the
// take-over in progress.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "platform/fault_injection.hpp"
#include "shell/loopback_support.hpp"
#include "support/take_over_fixture.hpp"

namespace vantrel::shell {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the take-over through real processes and judges it by log text, exit codes and the maps
// listed afterwards. The first test lets one server take over an earlier folder. The second forks
// a child that pauses in the middle of its move, starts a server against it, then releases the
// child and starts another server. Both compare a manifest of the earlier folder from before and
// after, so the source has to stay as it was.
const std::vector<std::string> kInfoLog = {"QUORVIK_LOG=info", "QUORVIK_LOG_STYLE=never"};

// Keeps the order of the answer, so the comparisons below check order as well as names. A map
// without a displayName yields an empty string and shows up as a mismatch.
std::vector<std::string> map_names(test::ServeProcess& p) {
  json maps = json::parse(p.command("list_local_maps").body);
  std::vector<std::string> names;
  for (const auto& m : maps) names.push_back(m.value("displayName", ""));
  return names;
}

TEST(TakeOverServe, TheTakeOverIsLoggedAndTheMapsAreListed) {
  test::TakeOverHome h;
  test::make_library(h.e1(), 2, 3);
  const auto before = test::manifest(h.e1());
  const fs::path log = h.temp().path() / "log.txt";

  test::ServeProcess p(h.temp(), {}, kInfoLog, log);
  EXPECT_EQ(json::parse(p.command("get_startup_problem").body), nullptr);
  EXPECT_EQ(map_names(p), (std::vector<std::string>{"Map 1", "Map 2"}));
  EXPECT_NE(test::read_file(log).find(" INFO quorvik_lib: Daten aus " + h.e1().string() +
                                      " übernommen (8 Bildpfade umgeschrieben)\n"),
            std::string::npos)
      << test::read_file(log);
  EXPECT_EQ(test::manifest(h.e1()), before);
}

// The first start is a process of this test that runs the take-over and
// stops inside it, holding the lock, until the test lets it go on.
TEST(TakeOverServe, ASecondStartDuringATakeOverEndsQuietlyWithExitCodeZero) {
  test::TakeOverHome h;
  test::make_library(h.e1(), 2, 1);
  const auto before = test::manifest(h.e1());
  int inside[2], go_on[2];
  ASSERT_EQ(::pipe(inside), 0);
  ASSERT_EQ(::pipe(go_on), 0);

  pid_t first = ::fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    ::alarm(60);
    // Set after the fork, so the hook exists in the child's memory only. It has to be in place
    // before move_if_needed, whose next rename then reports on one pipe and blocks on the other.
    platform::testing::before_next(platform::testing::Op::Rename, [&] {
      char c = 1;
      (void)!::write(inside[1], &c, 1);
      (void)!::read(go_on[0], &c, 1);
    });
    auto outcome = data_move::move_if_needed(h.data_dir(), h.e1(), std::nullopt);
    ::_exit(outcome && outcome->kind == data_move::MoveOutcome::Kind::Moved ? 0 : 1);
  }
  char c = 0;
  // The parent still holds the write end of this pipe, so a child that died early would not
  // produce an end of file. Polling for 20 s turns that case into a failure instead of a read that
  // blocks forever.
  pollfd pf{inside[0], POLLIN, 0};
  ASSERT_EQ(::poll(&pf, 1, 20000), 1) << "the first start did not reach its move";
  ASSERT_EQ(::read(inside[0], &c, 1), 1);

  const fs::path log = h.temp().path() / "second.txt";
  auto second = test::run_serve_to_end(h.temp(), kInfoLog, log, std::chrono::seconds(20));
  EXPECT_EQ(second.code, 0);
  EXPECT_EQ(second.out, "") << "no server address";
  EXPECT_NE(
      test::read_file(log).find(" INFO quorvik_lib: Ein anderer Start übernimmt gerade die Daten, dieser endet\n"),
      std::string::npos)
      << test::read_file(log);
  // The first start is still waiting before its rename, so a data folder found here would have
  // been created by the second one.
  EXPECT_FALSE(fs::exists(h.data_dir()));

  // This byte ends the child's blocking read. It has to come before waitpid, or parent and child
  // would wait for each other until the child's alarm.
  ASSERT_EQ(::write(go_on[1], &c, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first start took over";
  for (int fd : {inside[0], inside[1], go_on[0], go_on[1]}) ::close(fd);

  test::ServeProcess later(h.temp());
  EXPECT_EQ(map_names(later), (std::vector<std::string>{"Map 1", "Map 2"}));
  EXPECT_EQ(test::manifest(h.e1()), before);
}

}  // namespace
}  // namespace vantrel::shell
