// Moves between installed, standby, archived and trashed, with the folder
// each file lands in and the name picked; the fold of `_Papierkorb`;
// deleting for good into the desktop's Trash; the automatic purge.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>

#include "cleanup/archive.hpp"
#include "core/language.hpp"
#include "db/db.hpp"
#include "library/library.hpp"
#include "library/placement.hpp"
#include "maps/trash.hpp"
#include "platform/fault_injection.hpp"
#include "support/catalog_test.hpp"
#include "support/desktop_trash.hpp"
#include "support/log_capture.hpp"
#include "support/map_files_fixture.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using test::refusal;
using test::Texts;

// Checks the trash, archive and purge functions against a real catalog and real folders, with the
// desktop's Trash reached through the path returned here. A typical test scans a small file into
// the catalog, moves it with the fixture's short wrappers, and then compares the folder's names
// with the row's status. Refusals are checked by their full text and by the files staying where
// they were. States that no command produces on request, such as old dates, standby or a failing
// update, are set up with direct SQL, renames on disk, triggers or injected failures.
const fs::path& desktop_trash() { return test::desktop_trash_home(); }

class Trash : public test::MapFilesTest {
 protected:
  void SetUp() override { desktop_trash(); }
  fs::path trash() const { return lib.ugc() / "_Trash"; }
  fs::path pictures() const { return lib.root() / "screenshots"; }
  // Stamps the real present time, so a test that needs an old trash date overwrites trashed_at
  // after this call.
  Status to_trash(int64_t id) { return trash::move_to_trash(lib.db(), lib.ugc(), id, trash::Clock::now()); }
  Status back(int64_t id) { return trash::restore(lib.db(), lib.ugc(), id); }
  Status archive(int64_t id) { return archive::move_to_archive(lib.db(), lib.ugc(), id); }
  Status unarchive(int64_t id) { return archive::return_from_archive(lib.db(), lib.ugc(), id); }
  // Joins the row into one text such as "Sky Arena.pugc|trashed|0|installed". COALESCE is needed
  // because in SQL a NULL in a concatenation makes the whole text NULL; ∅ stands for a map with no
  // recorded origin.
  std::string row(int64_t id) {
    return cell("SELECT filename || '|' || status || '|' || standby || '|' || COALESCE(trashed_from, '∅') FROM maps "
                "WHERE id = " + std::to_string(id));
  }
};

TEST_F(Trash, EveryMoveLandsInItsFolder) {
  int64_t id = scanned("arena.pugc", "ARENA");
  // The new display name makes the next move pick another file name: the file leaves as arena.pugc
  // and arrives as "Sky Arena.pugc".
  lib.exec("UPDATE maps SET display_name = 'Sky Arena', pubg_prefix = NULL");
  ASSERT_TRUE(to_trash(id).ok());
  EXPECT_EQ(names(trash()), "Sky Arena.pugc");  // the stem name
  EXPECT_EQ(row(id), "Sky Arena.pugc|trashed|0|installed");
  std::string at = cell("SELECT trashed_at FROM maps");
  EXPECT_TRUE(trash::parse_rfc3339(at).has_value()) << at;
  // Twenty characters is the length of a form like 2026-01-01T00:00:00Z: whole seconds, in UTC,
  // with no fraction and no numeric offset.
  EXPECT_EQ(at.size(), 20u);
  EXPECT_TRUE(to_trash(id).ok());  // again: nothing

  ASSERT_TRUE(archive(id).ok());  // from the trash straight into the archive
  EXPECT_EQ(names(lib.archive()), "Sky Arena.pugc");
  // Leaving the trash clears trashed_from, here on the way to the archive; a stale value would
  // mislead a later restore.
  EXPECT_EQ(row(id), "Sky Arena.pugc|archived|0|∅");
  ASSERT_TRUE(to_trash(id).ok());
  // The origin is the status at the moment of the move, so this time it is archived rather than
  // installed, and the restore below follows it.
  EXPECT_EQ(row(id), "Sky Arena.pugc|trashed|0|archived");
  ASSERT_TRUE(back(id).ok());  // back where it came from: the archive
  EXPECT_EQ(row(id), "Sky Arena.pugc|archived|0|∅");
  ASSERT_TRUE(unarchive(id).ok());
  EXPECT_EQ(names(lib.ugc()), "Sky Arena.pugc");
  EXPECT_EQ(row(id), "Sky Arena.pugc|installed|0|∅");
  EXPECT_TRUE(unarchive(id).ok());  // not archived: nothing
  EXPECT_TRUE(back(id).ok());       // not trashed: nothing
  EXPECT_EQ(test::read_file(lib.ugc() / "Sky Arena.pugc"), "ARENA");

  // From standby: back in the UGC folder itself, out of standby.
  fs::create_directories(lib.standby());
  // The file and the standby flag are changed together by hand, because the move looks for the
  // file in the folder that the row implies.
  fs::rename(lib.ugc() / "Sky Arena.pugc", lib.standby() / "Sky Arena.pugc");
  lib.exec("UPDATE maps SET standby = 1");
  ASSERT_TRUE(to_trash(id).ok());
  // The trash keeps no memory of standby: the flag drops to 0 and the origin reads installed, so
  // the restore below puts the file in the UGC folder and leaves _Standby empty.
  EXPECT_EQ(row(id), "Sky Arena.pugc|trashed|0|installed");
  ASSERT_TRUE(back(id).ok());
  EXPECT_EQ(names(lib.ugc()), "Sky Arena.pugc");
  EXPECT_EQ(names(lib.standby()), "");
}

TEST_F(Trash, TakenNamesAnyCaseAndStoredVersionsTakeTheNextCandidate) {
  int64_t id = scanned("arena.pugc", "ARENA");
  lib.exec("UPDATE maps SET display_name = 'Sky'");
  // The foreign file differs from the wanted "Sky.pugc" only in case. A case-sensitive file system
  // would hold both, so the names have to be compared without regard to case.
  lib.put("_Trash/SKY.PUGC", "foreign");
  ASSERT_TRUE(to_trash(id).ok());
  EXPECT_EQ(names(trash()), "SKY.PUGC|arena.pugc");  // the stem is taken: its present name

  // On the way back the in-game name "Sky.pugc" is held by a stored version file.
  int64_t other = lib.add_map("Other.pugc");
  keep_version(other, "sky.pugc", "V", "1");
  ASSERT_TRUE(back(id).ok());
  // The in-game name steps aside from the stored file; the stem "Sky.pugc" is taken by it.
  EXPECT_EQ(lib.filename_of(id), "Sky #1.pugc");

  struct Case {
    const char* what;
    std::function<Status()> move;
    Texts want;
  };
  // Now both candidates for the trash are taken: the stem name by SKY.PUGC and the present name by
  // this file. That leads to the "trash full" refusal below.
  lib.put("_Trash/Sky #1.pugc", "foreign 2");
  // These rows are added without putting a file on disk: the wish-list map is refused for its
  // status, the other two because their file is not found.
  int64_t wish = lib.add_map("Wish.pugc", "wishlist"), gone = lib.add_map("Gone.pugc"),
          lost = lib.add_map("Lost.pugc", "archived");
  const Case cases[] = {
      {"trash full", [&] { return to_trash(id); },
       {"Im Papierkorb liegt schon eine Datei „Sky #1.pugc“ – bitte zuerst den Papierkorb leeren.",
        "The trash already holds a file “Sky #1.pugc” — please empty the trash first."}},
      {"no map", [&] { return to_trash(999); }, {"Map 999 nicht gefunden.", "Map 999 not found."}},
      {"wish list", [&] { return to_trash(wish); },
       {"„Wish.pugc“ hat keine Datei, die in den Papierkorb könnte.",
        "“Wish.pugc” has no file that could go to the trash."}},
      {"file gone", [&] { return to_trash(gone); },
       {"„Gone.pugc“ liegt nicht mehr an ihrem Platz – es wurde nichts verschoben.",
        "“Gone.pugc” is no longer where it was — nothing was moved."}},
      {"not in the archive", [&] { return unarchive(lost); },
       {"„Lost.pugc“ liegt nicht im Archiv (_Archive).", "“Lost.pugc” is not in the archive (_Archive)."}},
  };
  // Comparing whole Texts checks the German and the English message of each refusal together.
  for (const auto& c : cases) EXPECT_EQ(refusal(c.move), c.want) << c.what;
  EXPECT_EQ(names(lib.ugc()), "Sky #1.pugc");
}

TEST_F(Trash, ARestoreWithNoFreeNameAndAFailedRecordMoveNothing) {
  int64_t id = scanned("arena.pugc", "ARENA");
  ASSERT_TRUE(to_trash(id).ok());
  // The display name gives no second choice in this test, so one foreign file that differs only in
  // case is enough to block the restore.
  lib.put("ARENA.pugc", "foreign");  // every candidate is "arena.pugc"
  EXPECT_EQ(refusal([&] { return back(id); }).en,
            "“arena.pugc” is in both the UGC folder and the archive (_Archive). Nothing is moved — please rename or "
            "remove one of the two files.");
  fs::remove(lib.ugc() / "ARENA.pugc");
  // The trigger aborts each update of the status column, so the move fails at the record. The file
  // must then end up in the trash under its old name, as the two folder checks below show for both
  // commands.
  lib.exec("CREATE TRIGGER refuse BEFORE UPDATE OF status ON maps BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  EXPECT_FALSE(back(id).ok());
  EXPECT_FALSE(archive(id).ok());
  EXPECT_EQ(names(trash()), "arena.pugc");
  EXPECT_EQ(names(lib.ugc()), "");
  // Dropped first, so that the next refusal can only come from the linked folder and not from the
  // trigger.
  lib.exec("DROP TRIGGER refuse");
  // A status folder that is a link is refused, not followed.
  fs::create_directories(lib.root() / "elsewhere");
  // The link needs the archive's own name, so whatever stands there has to go first.
  fs::remove_all(lib.archive());
  fs::create_directory_symlink(lib.root() / "elsewhere", lib.archive());
  EXPECT_EQ(refusal([&] { return archive(id); }).en, "“" + lib.archive().string() + "” is not a folder.");
}

TEST_F(Trash, TheFormerTrashFolderIsFoldedIn) {
  // Alone it is simply renamed.
  lib.put("_Papierkorb/x.pugc", "X");
  // No _Trash exists yet, so there is nothing to merge with and no name can clash.
  trash::migrate_trash_folder(lib.db(), lib.ugc());
  EXPECT_EQ(names(trash()), "x.pugc");
  EXPECT_FALSE(fs::exists(lib.ugc() / "_Papierkorb"));

  // Beside an existing _Trash: clashes get numbers, the owner follows.
  int64_t a = lib.add_map("a.pugc", "trashed");
  lib.put("_Papierkorb/a.pugc", "A");
  lib.put("_Trash/a.pugc", "other A");
  lib.put("_Papierkorb/b.pugc", "B");
  lib.put("_Trash/b.pugc", "other B");
  // With b.pugc and "b (2).pugc" both taken, the incoming file must count on to "b (3).pugc".
  lib.put("_Trash/b (2).pugc", "other B2");
  // A name that is only a leading dot and letters has no extension in std::filesystem: all of
  // ".pugc" is the stem. The number therefore goes at the very end, giving ".pugc (2)".
  lib.put("_Papierkorb/.pugc", "DOT");
  lib.put("_Trash/.pugc", "other DOT");
  trash::migrate_trash_folder(lib.db(), lib.ugc());
  EXPECT_EQ(names(trash()), ".pugc|.pugc (2)|a (2).pugc|a.pugc|b (2).pugc|b (3).pugc|b.pugc|x.pugc");
  EXPECT_EQ(lib.filename_of(a), "a (2).pugc");
  // The bytes prove which of the two files was renamed: the incoming one took the number and the
  // one already in _Trash kept its name.
  EXPECT_EQ(test::read_file(trash() / "a (2).pugc"), "A");
  EXPECT_FALSE(fs::exists(lib.ugc() / "_Papierkorb"));
}

TEST_F(Trash, DeletingForGoodSendsEveryFileToTheDesktopTrash) {
  int64_t id = scanned("Doomed.pugc", "DOOMED");
  // With the two kept versions the map owns three files in two folders, and deleting for good has
  // to take them all.
  keep_version(id, "Doomed [1].pugc", "OLD ONE", "1");
  keep_version(id, "Doomed [2].pugc", "OLD TWO", "2");
  int64_t other = scanned("Other.pugc", "OTHER");
  // Pictures: its own folder with one file another map shares, one taken over.
  test::write_file(pictures() / std::to_string(id) / "own.png", "own");
  // This picture lies in the doomed map's folder but is listed below for the other map, so the
  // file and the folder around it must both stay.
  test::write_file(pictures() / std::to_string(id) / "shared.png", "shared");
  test::write_file(pictures() / "99" / "taken.png", "taken");
  test::write_file(lib.root() / "outside.png", "outside");
  // The doomed map gets three rows: its own picture, one in folder 99 and one outside the pictures
  // folder. The other map gets the shared one.
  lib.exec("INSERT INTO screenshots (map_id, path, position) VALUES (" + std::to_string(id) + ", '" +
           (pictures() / std::to_string(id) / "own.png").string() + "', 0), (" + std::to_string(id) + ", '" +
           (pictures() / "99" / "taken.png").string() + "', 1), (" + std::to_string(id) + ", '" +
           (lib.root() / "outside.png").string() + "', 2), (" + std::to_string(other) + ", '" +
           (pictures() / std::to_string(id) / "shared.png").string() + "', 0)");
  ASSERT_TRUE(to_trash(id).ok());
  // Deleting for good works only from the trash; an installed map is refused and stays in the
  // catalog.
  EXPECT_EQ(refusal([&] { return trash::delete_permanently(lib.db(), lib.ugc(), pictures(), other); }).en,
            "“Other” is not in the trash.");

  ASSERT_TRUE(trash::delete_permanently(lib.db(), lib.ugc(), pictures(), id).ok());
  EXPECT_EQ(lib.int_of("SELECT COUNT(*) FROM maps WHERE id = " + std::to_string(id)), 0);
  EXPECT_EQ(lib.int_of("SELECT COUNT(*) FROM map_versions WHERE map_id = " + std::to_string(id)), 0);
  EXPECT_EQ(names(trash()), "");
  EXPECT_EQ(names(lib.archive()), "");
  // The desktop's Trash keeps two entries per file: the file itself under files and a .trashinfo
  // record of the same name under info. Both are needed for a desktop to offer a restore.
  for (const char* f : {"Doomed.pugc", "Doomed [1].pugc", "Doomed [2].pugc"}) {
    EXPECT_TRUE(fs::exists(desktop_trash() / "Trash" / "files" / f)) << f;
    EXPECT_TRUE(fs::exists(desktop_trash() / "Trash" / "info" / (std::string(f) + ".trashinfo"))) << f;
  }
  EXPECT_EQ(test::file_names_in(pictures() / std::to_string(id)), std::vector<std::string>{"shared.png"});
  EXPECT_FALSE(fs::exists(pictures() / "99"));  // taken over, emptied: gone with its folder
  // The row names this file, yet it lies outside the pictures folder, and deletion removes
  // pictures only inside that folder.
  EXPECT_TRUE(fs::exists(lib.root() / "outside.png"));
}

TEST_F(Trash, EmptyingTheTrashKeepsWhatFailedAndSweepsStrayMapFiles) {
  int64_t a = scanned("A.pugc"), b = scanned("B.pugc");
  ASSERT_TRUE(to_trash(a).ok());
  ASSERT_TRUE(to_trash(b).ok());
  // The upper-case extension checks that a stray map file is recognised in any case; the text file
  // beside it is not a map and has to stay.
  lib.put("_Trash/STRAY.PUGC", "stray");
  lib.put("_Trash/notes.txt", "text");
  fs::create_directories(trash() / "sub");
  platform::testing::FailureScope scope;
  platform::testing::fail_next(platform::testing::Op::Trash, EACCES);  // the first map's file
  set_lang(Lang::En);
  auto out = trash::empty_trash(lib.db(), lib.ugc(), pictures());
  ASSERT_TRUE(out.ok());
  // One of two maps was deleted. The stray file was removed too but adds nothing to the count.
  EXPECT_EQ(out->deleted, 1u);
  ASSERT_EQ(out->problems.size(), 1u);
  // rfind with position 0 tests for a prefix. The part after the bracket is left open because it
  // holds the reason for the failure.
  EXPECT_EQ(out->problems[0].rfind("A: “A.pugc” could not be moved to the Trash (", 0), 0u) << out->problems[0];
  // A's row is still in the catalog, so its file has an owner. If the sweep took it, the row would
  // point at nothing and the retry below could not work.
  EXPECT_EQ(names(trash()), "A.pugc|notes.txt");  // the failed map's file is no stray
  EXPECT_EQ(cell("SELECT status FROM maps WHERE id = " + std::to_string(a)), "trashed");
  // The injected failure hit one call only, so the second run deletes A and reports no problems.
  auto again = trash::empty_trash(lib.db(), lib.ugc(), pictures());
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->deleted, 1u);
  EXPECT_TRUE(again->problems.empty());
}

// A status folder that is a symbolic link to elsewhere is refused by every
// command that lists it or takes files from it; nothing outside is touched.
TEST_F(Trash, ALinkedStatusFolderIsRefusedByEveryCommandThatListsOrSweepsIt) {
  int64_t gone = scanned("Gone.pugc", "GONE"), kept = scanned("Kept.pugc", "KEPT");
  ASSERT_TRUE(to_trash(gone).ok());
  ASSERT_TRUE(archive(kept).ok());
  // Each status folder is moved away and a link to it put in its place.
  std::map<std::string, fs::path> outside;
  for (const char* sub : {"_Trash", "_Archive", "_Standby"}) {
    outside[sub] = lib.root() / ("outside" + std::string(sub));
    // Nothing in this test has parked a map, so _Standby may not exist yet, and the rename needs a
    // source.
    fs::create_directories(lib.ugc() / sub);
    fs::rename(lib.ugc() / sub, outside[sub]);
    // Each linked folder gets a file that no row owns: a sweep or a rescan that followed the link
    // would delete it or add it to the catalog.
    test::write_file(outside[sub] / "Outside.pugc", std::string("outside ") + sub);
    fs::create_directory_symlink(outside[sub], lib.ugc() / sub);
  }
  // Reduces a result with a value to its Status, so that commands with different return types fit
  // into one table. The auto parameter makes the lambda work for each of them.
  auto status_of = [](auto r) -> Status {
    if (r) return {};
    return r.error();
  };
  auto not_a_folder = [&](const char* sub) { return "“" + (lib.ugc() / sub).string() + "” is not a folder."; };
  const struct {
    const char* what;
    std::function<Status()> run;
    const char* folder;
  } cases[] = {
      {"empty the trash", [&] { return status_of(trash::empty_trash(lib.db(), lib.ugc(), pictures())); }, "_Trash"},
      {"delete for good", [&] { return trash::delete_permanently(lib.db(), lib.ugc(), pictures(), gone); }, "_Trash"},
      {"restore", [&] { return back(gone); }, "_Trash"},
      {"take out of the archive", [&] { return unarchive(kept); }, "_Archive"},
      {"rescan", [&] { return status_of(library::rescan(lib.db(), lib.ugc(), pictures())); }, "_Standby"},
      {"placement", [&] { return status_of(placement::plan(lib.db(), lib.ugc())); }, "_Standby"},
  };
  // text() gives the message in the language set here, and the expected sentence is English.
  set_lang(Lang::En);
  for (const auto& c : cases) {
    Status s = c.run();
    ASSERT_FALSE(s.ok()) << c.what;
    EXPECT_EQ(s.error().text(), not_a_folder(c.folder)) << c.what;
  }
  EXPECT_EQ(names(outside["_Trash"]), "Gone.pugc|Outside.pugc");
  EXPECT_EQ(names(outside["_Archive"]), "Kept.pugc|Outside.pugc");
  EXPECT_EQ(names(outside["_Standby"]), "Outside.pugc");
  // Still the two maps from the start: none was deleted by the trash commands, and the rescan
  // added no Outside.pugc.
  EXPECT_EQ(lib.int_of("SELECT COUNT(*) FROM maps"), 2);
  EXPECT_FALSE(fs::exists(desktop_trash() / "Trash" / "files" / "Outside.pugc"));
}

TEST_F(Trash, ThePurgeTakesWhatLayThirtyDays) {
  // Passing the time in makes the limit exact: thirty days before this moment is
  // 2025-12-02T00:00:00Z, and a map trashed at that very second is already due.
  auto now = trash::Clock::from_time_t(1767225600);  // 2026-01-01T00:00:00Z
  struct Case {
    const char* file;
    const char* trashed_at;
    bool purged;
  };
  // The rows lie on both sides of the limit. For "offset-later", 01:00:01 at +01:00 is 00:00:01
  // UTC, one second too young. A text that is not a full date with time and zone keeps its map,
  // since its age is unknown.
  const Case cases[] = {
      {"exactly.pugc", "2025-12-02T00:00:00Z", true},
      {"older.pugc", "2025-11-01T12:00:00.5Z", true},
      {"second-later.pugc", "2025-12-02T00:00:01Z", false},
      {"offset.pugc", "2025-12-02T01:00:00+02:00", true},  // 23:00 UTC the day before
      {"offset-later.pugc", "2025-12-02T01:00:01+01:00", false},
      {"unreadable.pugc", "last winter", false},
      {"short.pugc", "2025-12-02", false},
  };
  for (const auto& c : cases) {
    int64_t id = scanned(c.file);
    ASSERT_TRUE(to_trash(id).ok());
    // Written after the move, which would otherwise replace the date with the present time.
    lib.exec("UPDATE maps SET trashed_at = '" + std::string(c.trashed_at) + "' WHERE id = " + std::to_string(id));
  }
  // A missing date is treated like an unreadable one: the map stays.
  int64_t no_date = scanned("no-date.pugc");
  ASSERT_TRUE(to_trash(no_date).ok());
  lib.exec("UPDATE maps SET trashed_at = NULL WHERE id = " + std::to_string(no_date));

  trash::auto_purge(lib.db(), lib.ugc(), pictures(), now);  // switched off: nothing
  EXPECT_EQ(lib.int_of("SELECT COUNT(*) FROM maps"), 8);
  // The purge is off while this row is absent, as the eight maps counted above show: seven from
  // the table and this one without a date.
  lib.exec("INSERT INTO settings (key, value) VALUES ('trash.auto_purge', '1')");
  trash::auto_purge(lib.db(), lib.ugc(), pictures(), now);
  for (const auto& c : cases)
    EXPECT_EQ(lib.int_of("SELECT COUNT(*) FROM maps WHERE filename = '" + std::string(c.file) + "'"), c.purged ? 0 : 1)
        << c.file;
  // Three of the eight were due (exactly, older and offset), which leaves five.
  EXPECT_EQ(lib.int_of("SELECT COUNT(*) FROM maps"), 5);
}

// The purge's log line lists its problems as a list of quoted texts.
TEST_F(Trash, ThePurgeLogsItsProblemsAsAList) {
  auto now = trash::Clock::from_time_t(1767225600);
  lib.exec("INSERT INTO settings (key, value) VALUES ('trash.auto_purge', '1')");
  // ASSERT_TRUE can stand here because the lambda returns nothing. On failure it leaves only the
  // lambda, and the test goes on.
  auto trashed_long_ago = [&](const char* file) {
    int64_t id = scanned(file);
    ASSERT_TRUE(to_trash(id).ok());
    lib.exec("UPDATE maps SET trashed_at = '2025-01-01T00:00:00Z' WHERE id = " + std::to_string(id));
  };
  // Sets the language of the problem texts only: the log sentence around them is German even so,
  // as the expected lines show.
  set_lang(Lang::En);
  trashed_long_ago("A.pugc");
  std::string clean = test::log_during([&] { trash::auto_purge(lib.db(), lib.ugc(), pictures(), now); });
  EXPECT_NE(clean.find("Papierkorb automatisch geleert: 1 Maps, Probleme: []\n"), std::string::npos) << clean;

  // Two maps are due, so the run both fails and succeeds: B's failure must not stop C, and the
  // count stays at one.
  trashed_long_ago("B.pugc");
  trashed_long_ago("C.pugc");
  platform::testing::FailureScope scope;
  platform::testing::fail_next(platform::testing::Op::Trash, EACCES);  // B's file
  std::string failed = test::log_during([&] { trash::auto_purge(lib.db(), lib.ugc(), pictures(), now); });
  // The check stops at the bracket, since the reason that follows comes from the failure. The end
  // of the list is checked on its own below.
  EXPECT_NE(failed.find("Papierkorb automatisch geleert: 1 Maps, Probleme: [\"B: “B.pugc” could not be moved to the Trash ("),
            std::string::npos)
      << failed;
  EXPECT_NE(failed.find(".\"]\n"), std::string::npos) << failed;
}

}  // namespace
}  // namespace vantrel
