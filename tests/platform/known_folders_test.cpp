/*
 * Checks how Steam installations and their game libraries are found. The parser is fed literal
 * texts, while the lookup tests build a home directory in a temporary folder and pass it in, so
 * they do not depend on the real home. The libraries come from the root that steam_root finds plus
 * the paths in that root's list file.
 */
#include "platform/known_folders.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace vantrel::platform {
namespace {

using Paths = std::vector<fs::path>;

TEST(SteamLibraries, ParseLibraryFolders) {
  struct Case {
    const char* what;
    const char* vdf;
    Paths want;
  };
  // In the older format the number itself carries the path, so "1" "/mnt/old" gives a library,
  // while "TimeNextStatsReport" "1" is a pair with no numeric key and gives none.
  const Case cases[] = {
      {"current format",
       R"("libraryfolders"
{
	"0"
	{
		"path"		"/home/u/.local/share/Steam"
		"label"		""
		"apps" { "578080" "123" }
	}
	"1"
	{
		"path"		"/mnt/games/SteamLibrary"
	}
})",
       {"/home/u/.local/share/Steam", "/mnt/games/SteamLibrary"}},
      {"older format", R"("LibraryFolders" { "TimeNextStatsReport" "1" "1" "/mnt/old" })", {"/mnt/old"}},
      {"escapes and comments", "// made by Steam\n\"libraryfolders\" { \"0\" { \"PATH\" \"/a \\\"b\\\"\\\\c\" } }",
       {"/a \"b\"\\c"}},
      {"a path key outside an entry is not a library", R"("path" "/x" "libraryfolders" { "contentid" "5" })", {}},
      {"truncated text gives what was read", R"("libraryfolders" { "0" { "path" "/ok" } "1" { "path")", {"/ok"}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_library_folders(c.vdf), c.want) << c.what;
}

TEST(SteamLibraries, RootFirstThenListedLibrariesOnce) {
  test::TempDir home;
  fs::path steam = home / ".local/share/Steam";
  // Entry 0 repeats the installation under its real path, entry 1 adds a library this test never
  // creates.
  test::write_file(steam / "steamapps/libraryfolders.vdf",
                   "\"libraryfolders\" { \"0\" { \"path\" \"" + steam.string() + "\" } \"1\" { \"path\" \"/mnt/lib\" } }");
  fs::create_directories(home / ".steam");
  fs::create_directory_symlink(steam, home / ".steam/root");

  auto root = steam_root(home.path());
  ASSERT_TRUE(root);
  EXPECT_EQ(*root, home / ".steam/root");
  // The listed installation is the root itself (through the link): kept once.
  EXPECT_EQ(steam_libraries(home.path()), (Paths{home / ".steam/root", "/mnt/lib"}));

  test::TempDir empty;
  EXPECT_FALSE(steam_root(empty.path()));
  EXPECT_TRUE(steam_libraries(empty.path()).empty());
}

TEST(SteamLibraries, FlatpakInstallation) {
  test::TempDir home;
  fs::create_directories(home / ".var/app/com.valvesoftware.Steam/.local/share/Steam");
  EXPECT_EQ(steam_root(home.path()), home / ".var/app/com.valvesoftware.Steam/.local/share/Steam");
  // No list file is written here, so the root alone makes up the one library.
  EXPECT_EQ(steam_libraries(home.path()).size(), 1u);
}

}  // namespace
}  // namespace vantrel::platform
