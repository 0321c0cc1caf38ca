// Completing a prepared restore on real folders: what the markers decide,
// where every entry of the data folder and of the staging folder ends up,
// and the errors that leave both as they were.
#include "backup/restore_at_start.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <functional>
#include <vector>

#include "core/language.hpp"
#include "platform/fault_injection.hpp"
#include "support/bridge_fixture.hpp"
#include "support/log_capture.hpp"
#include "support/restore_fixture.hpp"

namespace vantrel::backup {
namespace {

namespace fs = std::filesystem;
using test::RestoreFolders;

// What the user reads when the ASIDE marker is refused. The table below compares it literally and
// so depends on German being the language in force.
constexpr const char* kNotABackup = "Das ist keine Vantrel-Sicherung, oder die Datei ist beschädigt.";

// Joins the names in id order, each followed by ";", so two maps give "Map 1;Map 2;". One
// comparison then covers the number, the names and the order, and tells which library a catalog
// belongs to.
std::string catalog_names(const fs::path& catalog) {
  std::string out;
  for (const auto& n : test::sql_rows(catalog, "SELECT display_name FROM maps ORDER BY id")) out += n + ";";
  return out;
}

TEST(RestoreAtStart, WithoutAStagingFolderNothingHappensAndNoLockFileIsMade) {
  RestoreFolders f;
  f.make_current();
  // Taken over the parent of the data folder, so that anything created beside it would show as
  // well.
  const auto before = test::manifest(f.data_home());
  auto r = restore_pending_before_start(f.data_dir());
  ASSERT_TRUE(r.ok()) << r.error().display();
  // Success with an empty optional means there was nothing to complete. A completed restore
  // returns the folder that took the old library.
  EXPECT_FALSE(*r);
  EXPECT_EQ(test::manifest(f.data_home()), before);
  EXPECT_FALSE(fs::exists(folders::restore_lock_path(f.data_dir())));
}

TEST(RestoreAtStart, ACompletedRestoreSetsTheLibraryAsideAndMovesTheBackupIn) {
  RestoreFolders f;
  // Three maps now and two in the backup, so the catalogs can be told apart after the swap.
  f.make_current(3);
  f.stage(2);
  const auto current = test::manifest(f.data_dir());
  const auto staged = test::manifest(f.staging());

  auto r = restore_pending_before_start(f.data_dir());
  ASSERT_TRUE(r.ok()) << r.error().display();
  ASSERT_TRUE(*r);
  EXPECT_EQ(**r, f.aside());

  EXPECT_EQ(catalog_names(f.data_dir() / "catalog.db"), "Map 1;Map 2;");
  EXPECT_EQ(catalog_names(f.aside() / "catalog.db"), "Map 1;Map 2;Map 3;");
  // Every entry of D in A, every staged one (but the markers) in D.
  const auto in_aside = test::manifest(f.aside());
  // Looking a name up with at() would throw if it were missing. The empty string fails the
  // comparison instead, and the message names the entry.
  for (const auto& [rel, hash] : current) EXPECT_EQ(in_aside.count(rel) ? in_aside.at(rel) : "", hash) << rel;
  const auto now = test::manifest(f.data_dir());
  for (const auto& [rel, hash] : staged) {
    // The two markers end with the staging folder. "previous-ui.json" belongs to the library being
    // replaced, so it goes to the aside folder as "ui.json", which is checked next.
    if (rel == "ASIDE" || rel == "READY" || rel == "previous-ui.json") continue;
    EXPECT_EQ(now.count(rel) ? now.at(rel) : "", hash) << rel;
  }
  EXPECT_EQ(test::read_file(f.aside() / "ui.json"), R"({"pugc-palette":"erangel"})");
  EXPECT_EQ(test::read_file(f.data_dir() / "restored-ui.json"), R"({"pugc-palette":"vikendi"})");
  EXPECT_FALSE(fs::exists(f.data_dir() / "previous-ui.json"));
  EXPECT_FALSE(fs::exists(f.staging()));
  EXPECT_FALSE(fs::exists(folders::restore_lock_path(f.data_dir())));
  // A second start finds nothing to do.
  auto again = restore_pending_before_start(f.data_dir());
  ASSERT_TRUE(again.ok());
  EXPECT_FALSE(*again);
}

// The cases the markers and the folders' contents decide. `prepare` runs
// after the library and the staging folder are made; `check` after the
// completion.
struct Case {
  const char* what;
  // Changes the folders before the completion; nullptr leaves them as the fixture made them.
  std::function<void(const RestoreFolders&)> prepare;
  // Written into the ASIDE marker as it stands, line break included, so that reading and checking
  // the name are tested too.
  const char* aside_text;
  const char* aside_name;  // the folder expected, or nullptr for no completion
  const char* error;       // the error expected, or nullptr
  std::function<void(const RestoreFolders&)> check;
};

TEST(RestoreAtStart, TheMarkersAndFoldersDecideWhatEndsWhere) {
  const std::string german = "Vor-Wiederherstellung-2026-12-25";
  // Three outcomes are told apart: an error leaves both folders untouched, no expected name means
  // the staging folder is discarded with a warning, and a name means the restore was completed
  // into that folder.
  const Case cases[] = {
      {"READY as a folder: unfinished, discarded",
       [](const RestoreFolders& f) {
         // Only a regular file counts as the READY marker. With a folder of that name the staging
         // is as unfinished as with none, and the current library stays in use.
         fs::remove(f.staging() / "READY");
         fs::create_directory(f.staging() / "READY");
       },
       RestoreFolders::kAside, nullptr, nullptr,
       [](const RestoreFolders& f) {
         EXPECT_FALSE(fs::exists(f.staging()));
         EXPECT_EQ(catalog_names(f.data_dir() / "catalog.db"), "Map 1;Map 2;Map 3;");
       }},
      {"no READY: unfinished, discarded", [](const RestoreFolders& f) { fs::remove(f.staging() / "READY"); },
       RestoreFolders::kAside, nullptr, nullptr,
       [](const RestoreFolders& f) { EXPECT_FALSE(fs::exists(f.staging())); }},
      {"German prefix, a date and a line break", nullptr, "Vor-Wiederherstellung-2026-12-25\r\n",
       "Vor-Wiederherstellung-2026-12-25", nullptr, nullptr},
      {"the English prefix alone", nullptr, "Before-Restore-", "Before-Restore-", nullptr, nullptr},
      {"no known prefix", nullptr, "Sicherung-2026-12-25", nullptr, kNotABackup, nullptr},
      {"a slash", nullptr, "Before-Restore-2026/12", nullptr, kNotABackup, nullptr},
      {"a dot at the end", nullptr, "Before-Restore-2026.", nullptr, kNotABackup, nullptr},
      {"no ASIDE at all", [](const RestoreFolders& f) { fs::remove(f.staging() / "ASIDE"); },
       RestoreFolders::kAside, nullptr, kNotABackup, nullptr},
      {"the take-over's note and an earlier aside folder stay in D",
       [](const RestoreFolders& f) {
         // Two things are not set aside: the note, which belongs to the data folder and not to one
         // library, and earlier aside folders, which would otherwise be nested one inside the
         // other.
         test::write_file(f.data_dir() / "MOVED-FROM.txt", "note");
         test::write_file(f.data_dir() / "Before-Restore-2020-01-01" / "catalog.db", "older");
       },
       RestoreFolders::kAside, RestoreFolders::kAside, nullptr,
       [](const RestoreFolders& f) {
         EXPECT_EQ(test::read_file(f.data_dir() / "MOVED-FROM.txt"), "note");
         EXPECT_EQ(test::read_file(f.data_dir() / "Before-Restore-2020-01-01" / "catalog.db"), "older");
         EXPECT_FALSE(fs::exists(f.aside() / "MOVED-FROM.txt"));
         // A file of the fixture's library, unlike the two above, is moved along.
         EXPECT_TRUE(fs::exists(f.aside() / "own-notes.txt"));
       }},
      {"phase 1 again: A holds a catalog already",
       [](const RestoreFolders& f) { test::write_file(f.aside() / "catalog.db", "moved before the cut"); },
       RestoreFolders::kAside, RestoreFolders::kAside, nullptr,
       [](const RestoreFolders& f) {
         // A catalog already in the aside folder is never overwritten. The one moved now takes the
         // next free name, so both survive.
         EXPECT_EQ(test::read_file(f.aside() / "catalog.db"), "moved before the cut");
         EXPECT_EQ(catalog_names(f.aside() / "catalog.db (2)"), "Map 1;Map 2;Map 3;");
       }},
      {"A holds a ui.json already",
       [](const RestoreFolders& f) { test::write_file(f.aside() / "ui.json", "earlier"); },
       RestoreFolders::kAside, RestoreFolders::kAside, nullptr,
       [](const RestoreFolders& f) {
         // For the interface's file it is the other way round: the newest takes the plain name,
         // and the earlier one steps aside under a name ending in ".vorher".
         EXPECT_EQ(test::read_file(f.aside() / "ui.json"), R"({"pugc-palette":"erangel"})");
         EXPECT_EQ(test::read_file(f.aside() / "previous-ui.json.vorher"), "earlier");
       }},
      {"cut off right after SWAPPING, with a restored-ui.json in D",
       [](const RestoreFolders& f) {
         // Phase 1 had moved D's content; the interface's file came after.
         std::vector<fs::path> entries;
         // Collected first because the aside folder lies inside the folder being listed. Creating
         // it and renaming during the iteration could make it turn up among its own entries.
         for (const auto& e : fs::directory_iterator(f.data_dir())) entries.push_back(e.path());
         fs::create_directories(f.aside());
         for (const auto& e : entries) fs::rename(e, f.aside() / e.filename());
         test::write_file(f.data_dir() / "restored-ui.json", "taken too late");
         // Would be moved if the first phase ran again, so its staying shows that SWAPPING skips
         // that phase.
         test::write_file(f.data_dir() / "stays.txt", "not set aside again");
         test::write_file(f.staging() / "SWAPPING", "");
       },
       RestoreFolders::kAside, RestoreFolders::kAside, nullptr,
       [](const RestoreFolders& f) {
         EXPECT_EQ(test::read_file(f.data_dir() / "stays.txt"), "not set aside again");
         // The staged file needs this name in the data folder. The one that came in between is not
         // lost but kept beside the old library.
         EXPECT_EQ(test::read_file(f.aside() / "restored-ui.json.vorher"), "taken too late");
         EXPECT_EQ(test::read_file(f.data_dir() / "restored-ui.json"), R"({"pugc-palette":"vikendi"})");
         EXPECT_EQ(catalog_names(f.aside() / "catalog.db"), "Map 1;Map 2;Map 3;");
         EXPECT_EQ(catalog_names(f.data_dir() / "catalog.db"), "Map 1;Map 2;");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RestoreFolders f;
    f.make_current(3);
    f.stage(2, c.aside_text);
    if (c.prepare) c.prepare(f);
    // Taken after the preparation, so that "untouched" means the state the completion found.
    const auto data_before = test::manifest(f.data_dir());
    const auto staged_before = test::manifest(f.staging());

    Result<std::optional<fs::path>> r = std::optional<fs::path>{};
    // The call runs inside the lambda so that its warnings can be collected; the result leaves
    // through r.
    const auto warnings = test::warnings_during([&] { r = restore_pending_before_start(f.data_dir()); });
    if (c.error) {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(error::user_text(r.error()), c.error);
      EXPECT_EQ(test::manifest(f.data_dir()), data_before) << "D untouched";
      EXPECT_EQ(test::manifest(f.staging()), staged_before) << "S untouched";
    } else {
      ASSERT_TRUE(r.ok()) << r.error().display();
      if (c.aside_name) {
        ASSERT_TRUE(*r);
        // The folder has to carry the name from the marker, so for the case with a line break this
        // also shows that "\r\n" was cut off.
        EXPECT_EQ(**r, f.aside(c.aside_name));
        EXPECT_FALSE(fs::exists(f.staging()));
        EXPECT_TRUE(fs::is_regular_file(f.aside(c.aside_name) / "own-notes.txt"));
      } else {
        EXPECT_FALSE(*r);
        // Discarding loses a prepared restore, so it is logged exactly once and names the folder.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("quorvik_lib::backup: Unfertige Wiederherstellung verworfen: " +
                                   f.staging().string()),
                  std::string::npos)
            << warnings[0];
      }
    }
    // The lock file is gone after each outcome, refusals included.
    EXPECT_FALSE(fs::exists(folders::restore_lock_path(f.data_dir())));
    if (c.check) c.check(f);
  }
}

TEST(RestoreAtStart, FreeTargetsCountFromTwo) {
  test::TempDir tmp;
  // The plain name is used while it is free. After that the count starts at " (2)", and there is
  // no " (1)".
  auto first = free_target(tmp.path(), "catalog.db");
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(*first, tmp / "catalog.db");
  test::write_file(tmp / "catalog.db", "");
  test::write_file(tmp / "catalog.db (2)", "");
  // A check that follows links would find nothing behind this one and call the name free, so the
  // link itself has to be looked at.
  fs::create_symlink(tmp / "nowhere", tmp / "catalog.db (3)");  // a dangling link takes the name too
  EXPECT_EQ(free_target(tmp.path(), "catalog.db").value(), tmp / "catalog.db (4)");
}

TEST(RestoreAtStart, AsideNamesAreKnownByTheirPrefix) {
  EXPECT_TRUE(is_aside_name("Vor-Wiederherstellung-"));
  EXPECT_TRUE(is_aside_name("Before-Restore-2026-12-25 (2)"));
  // The prefix includes its last hyphen and is compared with case. What follows it may be
  // anything, even nothing.
  EXPECT_FALSE(is_aside_name("Vor-Wiederherstellung"));
  EXPECT_FALSE(is_aside_name("before-restore-2026"));
  EXPECT_FALSE(is_aside_name("Before-Restore"));
}

// A file in use is waited for, a refused one is not; either way nothing
// more is moved, and the next start carries on.
TEST(RestoreAtStart, AFileInUseIsTriedThirtyTimesAndOtherFailuresEndAtOnce) {
  test::GermanAgain german;
  struct Errno {
    int err;
    // The number of renames that fail in a row before the next one goes through.
    int failures;
    // nullptr where no text is compared: one case succeeds, the other is checked by its kind of
    // error only.
    const char* user_text_start;
  };
  // 30 failures use up the attempts and 29 leave the last one to succeed, which fixes the limit at
  // 30. For the other two a single failure is queued, so a second attempt would have succeeded and
  // the error shows there was none.
  const Errno cases[] = {
      {EBUSY, 30, "Vantrel konnte die Sicherung noch nicht einsetzen, weil eine Datei noch benutzt wird."},
      {ETXTBSY, 29, nullptr},  // the 30th attempt succeeds
      {EACCES, 1, "Kein Zugriff auf die Datei oder den Ordner."},
      {EXDEV, 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    RestoreFolders f;
    f.make_current(1);
    f.stage(1);
    platform::testing::FailureScope scope;
    for (int i = 0; i < c.failures; ++i) platform::testing::fail_next(platform::testing::Op::Rename, c.err);
    auto r = restore_pending_before_start(f.data_dir());
    if (c.err == ETXTBSY) {
      ASSERT_TRUE(r.ok()) << r.error().display();
      EXPECT_TRUE(*r);
      // This restore is complete, so there is nothing left for a next start to carry on.
      continue;
    }
    ASSERT_FALSE(r.ok());
    if (c.err == EXDEV) {
      EXPECT_EQ(r.error().kind(), ErrorKind::Io);
    } else {
      EXPECT_EQ(error::user_text(r.error()).rfind(c.user_text_start, 0), 0u) << error::user_text(r.error());
    }
    // READY survives the failure. Without it the next start would discard the staging folder as
    // unfinished.
    EXPECT_TRUE(fs::exists(f.staging() / "READY")) << "the next start carries on";
    EXPECT_TRUE(fs::exists(f.data_dir() / "catalog.db")) << "the first move failed: nothing moved";
    // Later renames must really happen, so no queued failure may reach the next start.
    platform::testing::clear_failures();
    auto next = restore_pending_before_start(f.data_dir());
    ASSERT_TRUE(next.ok()) << next.error().display();
    EXPECT_TRUE(*next);
  }
}

// A running program holds the data folder shared; the completion moves
// nothing until it has ended, then completes. English by the flag.
TEST(RestoreAtStart, ADataFolderHeldByARunningProgramIsWaitedForThenLeftAsItIs) {
  test::GermanAgain german;
  set_lang(Lang::En);
  RestoreFolders f;
  f.make_current(2);
  f.stage(1);
  const auto before = test::manifest(f.data_home());
  {
    // Held until the end of this block. The call after it finds the folder free and completes the
    // restore.
    auto running = hold_data_folder(f.data_dir());
    ASSERT_TRUE(running.ok()) << running.error().display();
    auto r = restore_pending_before_start(f.data_dir());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(error::user_text(r.error()),
              "Vantrel couldn't put the backup in place yet because a file is still in use. Nothing is lost – please "
              "start Vantrel again.");
    auto after = test::manifest(f.data_home());
    // Holding the folder creates its lock file beside it after the first manifest was taken. Apart
    // from that file nothing may differ.
    after.erase(folders::data_lock_path(f.data_dir()).filename().string());
    EXPECT_EQ(after, before);
  }
  auto r = restore_pending_before_start(f.data_dir());
  ASSERT_TRUE(r.ok()) << r.error().display();
  EXPECT_TRUE(*r);
}

// Two starts at once, each a process: the second waits for the restore lock
// while the first completes, then finds nothing left to do.
TEST(RestoreAtStart, OfTwoStartsAtOnceTheSecondWaitsAndFindsNothingToDo) {
  RestoreFolders f;
  f.make_current(2);
  f.stage(1);
  auto start = [&](bool slow) {
    pid_t pid = ::fork();
    // The child reports through its exit code: 2 for an error, 1 for a completed restore, 0 for
    // nothing to do. _exit keeps it from running the exit handlers inherited from the test
    // program, and the alarm ends it if it hangs.
    if (pid == 0) {
      ::alarm(30);
      // Holds the first start back half a second before its first move, which leaves time for the
      // second to arrive while the lock is taken.
      if (slow)
        platform::testing::before_next(platform::testing::Op::Rename,
                                       [] { std::this_thread::sleep_for(std::chrono::milliseconds(500)); });
      auto r = restore_pending_before_start(f.data_dir());
      ::_exit(!r ? 2 : *r ? 1 : 0);
    }
    return pid;
  };
  auto exit_code = [](pid_t pid) {
    int status = 0;
    // A child ended by a signal, such as the alarm, has no exit code. It gives -1, which matches
    // no expected value.
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  };
  const pid_t first = start(true);
  ASSERT_GT(first, 0);
  const fs::path lock = folders::restore_lock_path(f.data_dir());
  // Waits up to about a second (500 times 2 ms) for the lock file. Starting the second process
  // earlier could let it win the lock and swap the two roles.
  for (int i = 0; i < 500 && !fs::exists(lock); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(fs::exists(lock)) << "the first start holds the lock";
  const pid_t second = start(false);
  ASSERT_GT(second, 0);
  EXPECT_EQ(exit_code(first), 1) << "the first completed the restore";
  EXPECT_EQ(exit_code(second), 0) << "the second found nothing to do";
  EXPECT_EQ(catalog_names(f.data_dir() / "catalog.db"), "Map 1;");
  // Both maps are still in the aside folder, so the second start did not swap the libraries again.
  EXPECT_EQ(catalog_names(f.aside() / "catalog.db"), "Map 1;Map 2;");
  EXPECT_FALSE(fs::exists(lock));
}

TEST(RestoreAtStart, ALinkedDataFolderIsCompletedBesideItsRealPath) {
  RestoreFolders f;
  // Named like the data folder but in another place, which is reached only through the link made
  // below.
  const fs::path real = f.temp().path() / "real" / "de.kestrawn.vantrel";
  test::make_library(real, 1);
  fs::create_directories(f.data_home());
  fs::create_directory_symlink(real, f.data_dir());
  // The restore staged beside the real folder.
  test::make_library(folders::restoring_dir(real), 2);
  // The markers are written by hand here, because this staging folder belongs to the real path and
  // not to the link's.
  test::write_file(folders::restoring_dir(real) / "ASIDE", RestoreFolders::kAside);
  test::write_file(folders::restoring_dir(real) / "READY", "");

  auto r = restore_pending_before_start(f.data_dir());
  ASSERT_TRUE(r.ok()) << r.error().display();
  ASSERT_TRUE(*r);
  // The old library is set aside inside the real folder, and that path is returned, not the one
  // through the link.
  EXPECT_EQ(**r, real / RestoreFolders::kAside);
  // The link has to survive: only the entries behind it are exchanged, never the folder itself.
  EXPECT_TRUE(fs::is_symlink(f.data_dir()));
  EXPECT_EQ(catalog_names(real / "catalog.db"), "Map 1;Map 2;");
}

}  // namespace
}  // namespace vantrel::backup
