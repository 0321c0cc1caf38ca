/*
 * Checks that the file helpers report failures as classified errors with a fitting message:
 * refused file names as User errors, failed system calls as I/O errors with their kind. Real files
 * in a temporary folder and an injected write failure produce the system errors.
 */
#include "core/io.hpp"

#include <cerrno>

#include <gtest/gtest.h>

#include "core/language.hpp"
#include "platform/fault_injection.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::io {
namespace {

TEST(Io, ChildPathRefusesWithAUserError) {
  EXPECT_EQ(*child_path("/lib", "map.pugc"), fs::path("/lib/map.pugc"));
  struct Case {
    std::string name;
    const char* de;
  };
  // The last name is built with an explicit length of 3, since a plain literal would end at the
  // zero byte. The message shows that byte as a visible \0.
  const Case cases[] = {
      {"", "Der Dateiname ist leer."},
      {"..", "Ungültiger Dateiname: „..“"},
      {"/etc/passwd", "Ungültiger Dateiname: „/etc/passwd“"},
      {std::string("a\0b", 3), "Ungültiger Dateiname: „a\\0b“"},
  };
  for (const auto& c : cases) {
    auto r = child_path("/lib", c.name);
    ASSERT_FALSE(r.ok()) << c.de;
    EXPECT_EQ(r.error().kind(), ErrorKind::User);
    EXPECT_EQ(error::user_text(r.error()), c.de);
  }
  set_lang(Lang::En);
  EXPECT_EQ(error::user_text(child_path("/lib", "a/b").error()), "Invalid file name: \"a/b\"");
  set_lang(Lang::De);
}

TEST(Io, PlatformFailuresBecomeClassifiedIoErrors) {
  test::TempDir tmp;
  test::write_file(tmp / "a", "1");
  test::write_file(tmp / "b", "2");
  // `b` exists, so the move must fail rather than replace it. The number 17 checked below is
  // EEXIST on Linux.
  auto exists = move_noreplace(tmp / "a", tmp / "b");
  ASSERT_FALSE(exists.ok());
  EXPECT_EQ(exists.error().io_kind(), IoKind::AlreadyExists);
  EXPECT_EQ(error::user_message(exists.error()), "Eine Datei mit diesem Namen gibt es dort schon.");
  EXPECT_NE(exists.error().display().find("(os error 17)"), std::string::npos);

  platform::testing::FailureScope scope;
  // Makes the next write fail as on a full drive, without having to fill one.
  platform::testing::fail_next(platform::testing::Op::Write, ENOSPC);
  auto full = write_file_atomic(tmp / "c", "x");
  ASSERT_FALSE(full.ok());
  EXPECT_EQ(full.error().io_kind(), IoKind::StorageFull);
  EXPECT_EQ(sha256_file(tmp / "none").error().io_kind(), IoKind::NotFound);
}

}  // namespace
}  // namespace vantrel::io
