#include "platform/file_lock.hpp"

#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace vantrel::platform {
namespace {

TEST(FileLock, ExclusiveWithoutWaiting) {
  test::TempDir tmp;
  auto path = tmp / "de.kestrawn.vantrel.moving.lock";
  {
    auto first = lock_file(path, /*wait=*/false);
    ASSERT_TRUE(first.ok());
    EXPECT_TRUE(std::filesystem::exists(path));
    auto second = lock_file(path, false);  // another open file description: refused at once
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error().code, EWOULDBLOCK);
  }
  auto again = lock_file(path, false);  // released when the first went out of scope
  ASSERT_TRUE(again.ok());
  again->release_and_remove();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(lock_file(tmp / "none/x.lock", false).error().code, ENOENT);
}

TEST(FileLock, SharedHoldersKeepAnExclusiveOneOutAndAreKeptOutByIt) {
  test::TempDir tmp;
  auto path = tmp / "de.kestrawn.vantrel.lock";
  {
    auto a = lock_file(path, false, LockMode::Shared);
    auto b = lock_file(path, false, LockMode::Shared);
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(lock_file(path, false).error().code, EWOULDBLOCK);
  }
  auto sole = lock_file(path, false);
  ASSERT_TRUE(sole.ok());
  EXPECT_EQ(lock_file(path, false, LockMode::Shared).error().code, EWOULDBLOCK);
}

// The holder removes the file on release: the waiter must end up holding
// the file that is named there now, so that a third start is kept out.
TEST(FileLock, AWaiterForARemovedFileLocksTheFileNamedThere) {
  test::TempDir tmp;
  auto path = tmp / "de.kestrawn.vantrel.restoring.lock";
  auto first = lock_file(path, false);
  ASSERT_TRUE(first.ok());
  std::optional<OsResult<FileLock>> waited;
  std::thread waiter([&] { waited.emplace(lock_file(path, /*wait=*/true)); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the waiter is blocked on the first file
  first->release_and_remove();
  waiter.join();
  ASSERT_TRUE(waited && waited->ok());
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(lock_file(path, false).error().code, EWOULDBLOCK);
}

}  // namespace
}  // namespace vantrel::platform
