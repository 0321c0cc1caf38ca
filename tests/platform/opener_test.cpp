/*
 * Checks what is handed to the desktop: which links may be opened, how paths become file URIs and
 * file manager arguments, and how files go to the trash. Refusals are read from the error codes of
 * the results, and the trash test redirects the data folder to a temporary one.
 */
#include "platform/opener.hpp"

#include <cerrno>

#include <gtest/gtest.h>

#include "platform/trash.hpp"
#include "support/temp_dir.hpp"

#include <glib.h>

namespace vantrel::platform {
namespace {

namespace fs = std::filesystem;

TEST(Opener, OnlyWebMailAndPhoneLinks) {
  struct Case {
    const char* url;
    bool ok;
  };
  // The scheme is compared without regard to case, needs something after it, and a blank or line
  // break anywhere refuses the link.
  const Case cases[] = {
      {"https://www.curseforge.com/pubg/maps/x", true},
      {"HTTP://example.org", true},
      {"mailto:someone@example.org", true},
      {"tel:+49301234", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"steam://run/578080", false},
      {"https:", false},
      {"example.org", false},
      {"", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n--flag", false},
      {"-https://x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_openable_url(c.url), c.ok) << c.url;
  auto refused = open_url("file:///etc/passwd");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code, EINVAL);
}

TEST(Opener, FileManagerArguments) {
  EXPECT_EQ(file_uri("/home/u/My Maps/a#1.pugc"), "file:///home/u/My%20Maps/a%231.pugc");
  EXPECT_EQ(file_uri("relative"), "");
  // The text form is a tuple of a URI list and a string, which stays empty here.
  EXPECT_EQ(show_items_arguments("/m/x.pugc"), "(['file:///m/x.pugc'], '')");
  EXPECT_EQ(reveal_file("/nonexistent/x.pugc").error().code, ENOENT);
  EXPECT_EQ(open_folder("/nonexistent").error().code, ENOENT);
}

TEST(Trash, MovesIntoTheUsersTrash) {
  test::TempDir tmp;
  // GLib reads XDG_DATA_HOME once: set it before its first use in this process.
  setenv("XDG_DATA_HOME", (tmp / "data").c_str(), 1);
  setenv("HOME", tmp.path().c_str(), 1);
  // With an earlier cached data folder the file would land in another trash, so the checks below
  // could not hold.
  if (std::string(g_get_user_data_dir()) != (tmp / "data").string()) GTEST_SKIP() << "GLib read the data folder earlier";
  fs::create_directories(tmp / "data");
  test::write_file(tmp / "maps/old.pugc", "x");
  auto r = move_to_trash(tmp / "maps/old.pugc");
  ASSERT_TRUE(r.ok()) << r.error().context;
  EXPECT_FALSE(fs::exists(tmp / "maps/old.pugc"));
  EXPECT_TRUE(fs::exists(tmp / "data/Trash/files/old.pugc"));
  EXPECT_EQ(move_to_trash(tmp / "maps/none.pugc").error().code, ENOENT);
}

}  // namespace
}  // namespace vantrel::platform
