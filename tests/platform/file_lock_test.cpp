#include "platform/file_lock.hpp"

#include <cerrno>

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

}  // namespace
}  // namespace vantrel::platform
