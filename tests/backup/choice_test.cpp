// Which earlier folder is taken over, and whether a take-over is due: the
// decisions made from what the folders hold, before anything is locked or
// written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "backup/data_move.hpp"
#include "support/take_over_fixture.hpp"

namespace vantrel::data_move {
namespace {

namespace fs = std::filesystem;
using test::make_library;
using test::TakeOverHome;
using test::write_file;

// A file in the catalog's place that has no SQLite header, so opening it succeeds as a file but
// its maps can't be counted.
void garbage_catalog(const fs::path& folder) { write_file(folder / "catalog.db", std::string(4096, 'x')); }

TEST(EarlierFolder, FirstWithMapsOrAnEarlierTakeOverElseFirstWithACatalog) {
  struct Case {
    const char* what;
    std::function<void(const TakeOverHome&)> make;
    int expected;  // 1 or 2
  };
  const Case cases[] = {
      {"fresh installation", [](const TakeOverHome&) {}, 1},
      {"E1 empty, E2 with 12 maps",
       [](const TakeOverHome& h) {
         // An empty catalog in E1 doesn't hold the choice when E2 has maps.
         make_library(h.e1(), 0);
         make_library(h.e2(), 12);
       },
       2},
      {"E1 empty but took over before, E2 with maps",
       [](const TakeOverHome& h) {
         // The note alone tips the choice: without it this is the case above, which E2 wins.
         make_library(h.e1(), 0);
         write_file(h.e1() / "MOVED-FROM.txt", "x");
         make_library(h.e2(), 12);
       },
       1},
      {"only E2, empty", [](const TakeOverHome& h) { make_library(h.e2(), 0); }, 2},
      {"both empty",
       [](const TakeOverHome& h) {
         make_library(h.e1(), 0);
         make_library(h.e2(), 0);
       },
       1},
      {"E1 cannot be counted",
       [](const TakeOverHome& h) {
         // A catalog that can't be counted may still hold maps, so it is not treated as empty.
         // Choosing it lets its trouble be reported, where passing over to E2 would hide it.
         garbage_catalog(h.e1());
         make_library(h.e2(), 12);
       },
       1},
      {"E1's maps only in its write-ahead log",
       [](const TakeOverHome& h) {
         // The main file alone shows none of the three maps, and an earlier catalog is counted
         // without its log. That gives no count, so E1 is chosen for the same reason as in the
         // case before.
         test::make_unmerged_catalog(h.e1() / "catalog.db", 3);
         make_library(h.e2(), 12);
       },
       1},
      {"E1's catalog is a folder",
       [](const TakeOverHome& h) {
         // Only a regular file counts as a catalog. E1 therefore has none, and E2 wins even with
         // an empty one.
         fs::create_directories(h.e1() / "catalog.db");
         make_library(h.e2(), 0);
       },
       2},
      {"E1's catalog is a link to a catalog with maps",
       [](const TakeOverHome& h) {
         // The link leads to four maps and would win if it were followed; E2 with no maps is
         // chosen all the same.
         make_library(h.temp().path() / "elsewhere", 4);
         fs::create_directories(h.e1());
         fs::create_symlink(h.temp().path() / "elsewhere" / "catalog.db", h.e1() / "catalog.db");
         make_library(h.e2(), 0);
       },
       2},
  };
  for (const auto& c : cases) {
    TakeOverHome h;
    c.make(h);
    // Opening a SQLite database can leave files beside it, so merely looking at E1 is checked for
    // traces as well.
    const auto e1_before = test::manifest(h.e1());
    EXPECT_EQ(earlier_data_folder(h.data_dir()), c.expected == 1 ? h.e1() : h.e2()) << c.what;
    EXPECT_EQ(test::manifest(h.e1()), e1_before) << c.what << ": counting changed the earlier folder";
  }
}

TEST(CountMaps, CountsWithoutWritingBesideAnEarlierCatalog) {
  TakeOverHome h;
  make_library(h.e1(), 5);
  test::make_unmerged_catalog(h.e2() / "catalog.db", 3);
  // SQLite makes this index file anew when it opens a database with a write-ahead log in the
  // ordinary way. With the file removed first, such an open would show up in the manifest.
  fs::remove(h.e2() / "catalog.db-shm");
  const auto before = test::manifest(h.data_home());

  // 99 is none of the expected counts, so a failed count shows as a mismatch and can't be taken
  // for a real number.
  EXPECT_EQ(count_maps(h.e1() / "catalog.db", CatalogPlace::Earlier).value_or(99), 5u);
  // The main file alone holds none of the three maps: no count can be given.
  EXPECT_FALSE(count_maps(h.e2() / "catalog.db", CatalogPlace::Earlier).ok());
  // Has to come before the next count: reading the catalog as the data folder's own uses the log
  // and may create files beside it.
  EXPECT_EQ(test::manifest(h.data_home()), before);
  // The data folder's own catalog is read with its log.
  EXPECT_EQ(count_maps(h.e2() / "catalog.db", CatalogPlace::Own).value_or(99), 3u);

  test::sql_exec(h.temp().path() / "no-maps.db", "CREATE TABLE other (x);");
  // A readable database without a maps table has zero maps; that is a count, not an error.
  EXPECT_EQ(count_maps(h.temp().path() / "no-maps.db", CatalogPlace::Earlier).value_or(99), 0u);
  EXPECT_FALSE(count_maps(h.temp().path() / "missing.db", CatalogPlace::Earlier).ok());
  // SQLite creates a missing database on a default open, so the counting must open the file in a
  // way that doesn't.
  EXPECT_FALSE(fs::exists(h.temp().path() / "missing.db"));
  write_file(h.temp().path() / "garbage.db", std::string(4096, 'x'));
  auto garbage = count_maps(h.temp().path() / "garbage.db", CatalogPlace::Earlier);
  ASSERT_FALSE(garbage.ok());
  // The error has to stay recognisable as "this file is not readable as a catalog", since start-up
  // reports that differently from other failures.
  EXPECT_TRUE(db::is_unreadable_file(garbage.error())) << garbage.error().display();
}

// D is the data folder, S = E1.
TEST(CheckTarget, DueOnlyWhileTheDataFolderHoldsNothingWorthKeeping) {
  struct Case {
    const char* what;
    std::function<void(const TakeOverHome&)> make;
    bool due;
  };
  const Case cases[] = {
      {"no earlier catalog", [](const TakeOverHome&) {}, false},
      {"no catalog in D, S with 0 maps", [](const TakeOverHome& h) { make_library(h.e1(), 0); }, true},
      {"D empty, S with maps",
       [](const TakeOverHome& h) {
         // An empty catalog in the data folder is nothing worth keeping, so the maps in S win.
         make_library(h.data_dir(), 0);
         make_library(h.e1(), 2);
       },
       true},
      {"D empty, S empty",
       [](const TakeOverHome& h) {
         // Compare the case of an empty S with no catalog in D at all, which is due. Once D has a
         // catalog of its own, an empty S has nothing to add.
         make_library(h.data_dir(), 0);
         make_library(h.e1(), 0);
       },
       false},
      {"D with 3 maps",
       [](const TakeOverHome& h) {
         make_library(h.data_dir(), 3);
         make_library(h.e1(), 12);
       },
       false},
      {"D unreadable",
       [](const TakeOverHome& h) {
         // An unreadable catalog may still hold maps, so it is not replaced.
         garbage_catalog(h.data_dir());
         make_library(h.e1(), 12);
       },
       false},
      {"D empty, S uncountable",
       [](const TakeOverHome& h) {
         // S may hold maps that can't be counted. Calling it due lets the attempt run and report
         // what is wrong.
         make_library(h.data_dir(), 0);
         garbage_catalog(h.e1());
       },
       true},
      {"taken over before",
       [](const TakeOverHome& h) {
         // With a catalog beside it, the note settles the matter: even an empty library stays, and
         // the 12 maps are not fetched a second time.
         make_library(h.data_dir(), 0);
         write_file(h.data_dir() / "MOVED-FROM.txt", "x");
         make_library(h.e1(), 12);
       },
       false},
      {"note left, catalog deleted by the user",
       [](const TakeOverHome& h) {
         // The note counts only together with a catalog. On its own it doesn't block a new
         // take-over.
         write_file(h.data_dir() / "MOVED-FROM.txt", "x");
         make_library(h.e1(), 12);
       },
       true},
      {"a restore is prepared",
       [](const TakeOverHome& h) {
         make_library(h.e1(), 12);
         // The marker is what says that a restore is prepared; the next case has the same folder
         // without it and is due.
         write_file(folders::restoring_dir(h.data_dir()) / "READY", "");
       },
       false},
      {"an unfinished restore folder without its marker",
       [](const TakeOverHome& h) {
         make_library(h.e1(), 12);
         fs::create_directories(folders::restoring_dir(h.data_dir()));
       },
       true},
      {"S's catalog is a folder", [](const TakeOverHome& h) { fs::create_directories(h.e1() / "catalog.db"); }, false},
  };
  for (const auto& c : cases) {
    TakeOverHome h;
    c.make(h);
    auto due = check_target(h.data_dir(), h.e1());
    ASSERT_TRUE(due.ok()) << c.what << ": " << due.error().display();
    EXPECT_EQ(*due, c.due) << c.what;
  }
}

TEST(CheckTarget, AFolderThatCannotBeLookedAtIsAnIoError) {
  TakeOverHome h;
  make_library(h.e1(), 1);
  // 300 characters are more than a file name may have, so the lookup fails with an error other
  // than "not found". It must not pass for a folder without a catalog, which would make the
  // take-over due.
  const fs::path unreachable = h.data_home() / std::string(300, 'n');  // ENAMETOOLONG
  auto due = check_target(unreachable, h.e1());
  ASSERT_FALSE(due.ok());
  EXPECT_EQ(due.error().kind(), ErrorKind::Io);
}

TEST(CheckTarget, NothingDueTakesNoLockAndWritesNothing) {
  TakeOverHome h;
  make_library(h.data_dir(), 3);
  make_library(h.e1(), 12);
  // The manifest covers the whole temporary folder, so a lock file left behind would be seen too.
  const auto before = test::manifest(h.temp().path());
  auto outcome = move_if_needed(h.data_dir(), h.e1(), std::nullopt);
  ASSERT_TRUE(outcome.ok()) << outcome.error().display();
  EXPECT_EQ(outcome->kind, MoveOutcome::Kind::NotNeeded);
  EXPECT_EQ(test::manifest(h.temp().path()), before);

  // A home in which nothing exists yet: even the folder above the data folder must not be created
  // by asking.
  TakeOverHome fresh;
  auto nothing = move_if_needed(fresh.data_dir(), earlier_data_folder(fresh.data_dir()), std::nullopt);
  ASSERT_TRUE(nothing.ok());
  EXPECT_EQ(nothing->kind, MoveOutcome::Kind::NotNeeded);
  EXPECT_FALSE(fs::exists(fresh.lock_file()));
  EXPECT_FALSE(fs::exists(fresh.data_home()));
}

TEST(WebviewFolders, TheFirstProfileWithLocalStorage) {
  const auto ids = folders::kFormerAppIds;
  struct Case {
    const char* what;
    std::vector<std::string> with_storage;  // profiles under local data that have local storage
    bool link = false;                      // the first of them is a link to a folder
    std::string expected;
  };
  const Case cases[] = {
      {"none", {}, false, std::string(ids[0])},
      {"the earlier folder's name first", {std::string(ids[1]), std::string(ids[0])}, false, std::string(ids[1])},
      {"the first identifier", {std::string(ids[0])}, false, std::string(ids[0])},
      {"only a link", {std::string(ids[1])}, true, std::string(ids[0])},
  };
  for (const auto& c : cases) {
    TakeOverHome h;
    // The order in this list has no effect, since the folders are merely created; which profile
    // comes first is decided by webview_folders().
    for (const auto& id : c.with_storage) {
      const fs::path storage = webview_local_storage_dir(h.state_home() / id);
      if (c.link) {
        fs::create_directories(h.temp().path() / "real-storage");
        fs::create_directories(storage.parent_path());
        // The link stands where the storage folder would be and leads to a real folder, yet it
        // doesn't count as storage. The expected result is the same as with no storage at all.
        fs::create_directory_symlink(h.temp().path() / "real-storage", storage);
      } else {
        fs::create_directories(storage);
      }
    }
    // E2 is passed as the earlier folder, so the profile with its name is tried first and wins
    // when both have storage. If none has, the first former identifier is given, though nothing is
    // there.
    auto pair = webview_folders(h.state_home(), h.e2());
    EXPECT_EQ(pair.source, h.state_home() / c.expected) << c.what;
    EXPECT_EQ(pair.target, h.state_home() / std::string(folders::kAppId)) << c.what;
  }
  EXPECT_EQ(webview_local_storage_dir("/s/p"), fs::path("/s/p/webview/localstorage"));
}

}  // namespace
}  // namespace vantrel::data_move
