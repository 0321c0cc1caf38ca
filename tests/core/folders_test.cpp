/*
 * Checks the order in which the app's folders are chosen from overrides, environment variables and
 * system lookups, and the names derived beside the data folder. Each resolver takes a Lookups
 * object, which `fake` fills with fixed answers, so the machine's real environment plays no part.
 * Real directories are created in one test, because finding the game in a Proton prefix depends on
 * what exists on disk.
 */
#include "core/folders.hpp"

#include <gtest/gtest.h>

#include "support/fake_env.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::folders {
namespace {

using test::EnvMap;
using test::fake_env;

// An argument left out stands for a source that has no answer. The lambdas capture copies, so the
// returned Lookups stays usable after the parameters are gone. The Steam lookup ignores the path
// it is given and returns the same list.
Lookups fake(EnvMap vars, std::vector<fs::path> steam_libs = {}, std::optional<fs::path> downloads = {},
             std::optional<fs::path> passwd = {}) {
  Lookups l;
  l.env = fake_env(std::move(vars));
  l.downloads_dir = [downloads] { return downloads; };
  l.steam_libraries = [steam_libs](const fs::path&) { return steam_libs; };
  l.passwd_home = [passwd] { return passwd; };
  return l;
}

TEST(Folders, UgcFolderFallBackSteps) {
  struct Case {
    const char* what;
    EnvMap env;
    std::string want;
  };
  // The order is override, LOCALAPPDATA, folder under HOME, and last a relative name. Override and
  // LOCALAPPDATA count as unset when they are not valid UTF-8, whereas HOME is taken byte for
  // byte.
  const Case cases[] = {
      {"override wins", {{"QUORVIK_UGC_FOLDER", "/x/ugc"}, {"LOCALAPPDATA", "/L"}}, "/x/ugc"},
      {"override stays relative", {{"QUORVIK_UGC_FOLDER", "rel/ugc"}}, "rel/ugc"},
      {"override not trimmed", {{"QUORVIK_UGC_FOLDER", " /x "}}, " /x "},
      {"empty override is unset", {{"QUORVIK_UGC_FOLDER", ""}, {"LOCALAPPDATA", "/L"}}, "/L/TslGame/Saved/UGC"},
      {"non-UTF-8 override is unset", {{"QUORVIK_UGC_FOLDER", "/x\xff"}, {"LOCALAPPDATA", "/L"}}, "/L/TslGame/Saved/UGC"},
      {"local app data", {{"LOCALAPPDATA", "/L"}, {"HOME", "/h"}}, "/L/TslGame/Saved/UGC"},
      {"non-UTF-8 local app data is unset", {{"LOCALAPPDATA", "/L\xfe"}, {"HOME", "/h"}}, "/h/.quorvik-dev-ugc"},
      {"development folder under HOME", {{"HOME", "/h"}}, "/h/.quorvik-dev-ugc"},
      {"HOME taken as bytes", {{"HOME", "/h\xff"}}, "/h\xff/.quorvik-dev-ugc"},
      {"nothing set", {}, ".quorvik-dev-ugc"},
  };
  // Compares the native strings because fs::path equality works by components and would not notice
  // a doubled separator.
  for (const auto& c : cases) EXPECT_EQ(resolve_ugc_folder(fake(c.env)).native(), c.want) << c.what;
}

TEST(Folders, UgcFolderInFirstProtonPrefixThatHasTheGame) {
  test::TempDir tmp;
  const fs::path local = "steamapps/compatdata/578080/pfx/drive_c/users/steamuser/AppData/Local";
  // lib1 has the prefix but not the game, lib2 and lib3 have both. The answer must be lib2: the
  // first match, not simply the first library.
  fs::path without = tmp / "lib1", with = tmp / "lib2", also = tmp / "lib3";
  fs::create_directories(without / local);
  // Just TslGame is created. Saved/UGC does not exist, so the resolver may return a folder that is
  // still to be made.
  fs::create_directories(with / local / "TslGame");
  fs::create_directories(also / local / "TslGame");
  auto sys = fake({{"HOME", "/h"}}, {without, with, also});
  EXPECT_EQ(resolve_ugc_folder(sys), with / local / "TslGame" / "Saved" / "UGC");

  // LOCALAPPDATA and the override still come first; no library means the dev folder.
  EXPECT_EQ(resolve_ugc_folder(fake({{"HOME", "/h"}, {"LOCALAPPDATA", "/L"}}, {with})),
            fs::path("/L/TslGame/Saved/UGC"));
  EXPECT_EQ(resolve_ugc_folder(fake({{"HOME", "/h"}}, {without})), fs::path("/h/.quorvik-dev-ugc"));
}

TEST(Folders, DownloadsFallBackSteps) {
  // The system's own answer wins over USERPROFILE, which wins over HOME. With none of them a
  // relative `Downloads` remains.
  EXPECT_EQ(resolve_downloads_dir(fake({{"HOME", "/h"}}, {}, fs::path("/h/Dl"))), fs::path("/h/Dl"));
  EXPECT_EQ(resolve_downloads_dir(fake({{"USERPROFILE", "/u"}, {"HOME", "/h"}})), fs::path("/u/Downloads"));
  EXPECT_EQ(resolve_downloads_dir(fake({{"HOME", "/h"}})), fs::path("/h/Downloads"));
  EXPECT_EQ(resolve_downloads_dir(fake({})), fs::path("Downloads"));
}

TEST(Folders, DataAndLocalDataFolders) {
  struct Case {
    const char* what;
    EnvMap env;
    std::optional<fs::path> passwd;
    std::string data, local;
  };
  // An XDG value has to be an absolute path; `d` and the empty text both fall back to the default
  // under HOME. The password database steps in when HOME is missing.
  const Case cases[] = {
      {"XDG variables", {{"XDG_DATA_HOME", "/d"}, {"XDG_STATE_HOME", "/s"}, {"HOME", "/h"}}, {},
       "/d/de.kestrawn.vantrel", "/s/de.kestrawn.vantrel"},
      {"defaults under HOME", {{"HOME", "/h"}}, {},
       "/h/.local/share/de.kestrawn.vantrel", "/h/.local/state/de.kestrawn.vantrel"},
      {"relative XDG values are ignored", {{"XDG_DATA_HOME", "d"}, {"XDG_STATE_HOME", ""}, {"HOME", "/h"}}, {},
       "/h/.local/share/de.kestrawn.vantrel", "/h/.local/state/de.kestrawn.vantrel"},
      {"password database without HOME", {}, fs::path("/p"),
       "/p/.local/share/de.kestrawn.vantrel", "/p/.local/state/de.kestrawn.vantrel"},
  };
  for (const auto& c : cases) {
    auto sys = fake(c.env, {}, {}, c.passwd);
    auto data = resolve_data_dir(sys);
    ASSERT_TRUE(data.ok()) << c.what;
    EXPECT_EQ(data->native(), c.data) << c.what;
    // A missing folder becomes an empty path here and so fails against the wanted text instead of
    // being dereferenced.
    EXPECT_EQ(resolve_local_data_dir(sys).value_or("").native(), c.local) << c.what;
  }
  // Without any source the two resolvers differ: the data folder is required and gives a Config
  // error, the local one is merely absent.
  auto none = resolve_data_dir(fake({}));
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().kind(), ErrorKind::Config);
  EXPECT_FALSE(resolve_local_data_dir(fake({})).has_value());
}

TEST(Folders, NamesBesideTheDataFolder) {
  struct Case {
    std::string data, name, restoring;
  };
  // A trailing `/` or `/.` is dropped before the name is taken. `/` and `/d/..` end in no usable
  // name, so the app's default name is used and appended to the path. The byte \xff turns into the
  // replacement character in both results.
  const Case cases[] = {
      {"/d/de.kestrawn.vantrel", "de.kestrawn.vantrel", "/d/de.kestrawn.vantrel.restoring"},
      {"/d/mine/", "mine", "/d/mine.restoring"},
      {"/d/mine/.", "mine", "/d/mine.restoring"},
      {"/", "de.kestrawn.vantrel", "/de.kestrawn.vantrel.restoring"},
      {"/d/..", "de.kestrawn.vantrel", "/d/../de.kestrawn.vantrel.restoring"},
      {"/d/a\xff", "a\xef\xbf\xbd", "/d/a\xef\xbf\xbd.restoring"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(data_dir_name(c.data), c.name) << c.data;
    EXPECT_EQ(restoring_dir(c.data).native(), c.restoring) << c.data;
  }
  // The suffix extends the last name, so the result lies next to /d/x, while the catalog lies
  // inside it.
  EXPECT_EQ(sibling_with_suffix("/d/x", ".moving.lock"), fs::path("/d/x.moving.lock"));
  EXPECT_EQ(catalog_path("/d/x"), fs::path("/d/x/catalog.db"));
}

}  // namespace
}  // namespace vantrel::folders
