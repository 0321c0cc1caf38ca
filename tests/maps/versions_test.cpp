// Versions of a map: stored names of kept files, activating a kept version
// (the file swap and the name), deleting a kept file, and the refusals.
#include <gtest/gtest.h>

#include <cerrno>

#include "core/language.hpp"
#include "db/db.hpp"
#include "db/versions.hpp"
#include "maps/version_files.hpp"
#include "platform/fault_injection.hpp"
#include "support/catalog_test.hpp"
#include "support/map_files_fixture.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using test::refusal;
using test::Texts;

// Tests how a map switches between its present file and the older ones kept in _Archive. Each test
// scans a map, adds kept versions with keep_version, and then activates or deletes one by its row
// id. The results are checked on three levels: file names, file bytes, and the rows of maps and
// map_versions, because a switch has to change them together or not at all. Failures are provoked
// with triggers, missing or altered files and injected system errors, after which everything must
// stand as before.
class Versions : public test::MapFilesTest {
 protected:
  Status activate(int64_t version) { return versions::activate_map_version(lib.db(), lib.ugc(), version); }
  Status remove(int64_t version) { return versions::delete_map_version(lib.db(), lib.ugc(), version); }
  // id:label:current:stored per row, in list order.
  std::string rows(int64_t map) {
    auto g = lib.db().lock();
    auto list = db::versions_of_map(g->conn(), map);
    EXPECT_TRUE(list.ok());
    std::string out;
    for (const auto& v : *list)
      out += (out.empty() ? "" : ";") + v.version_label + (v.is_current ? ":current" : "") + ":" +
             v.stored_filename.value_or("-");
    return out;
  }
};

TEST_F(Versions, StoredNamesSkipTakenOnesInAnyCase) {
  // Close to the wanted name but without its "TDM - " part, so it is no clash: the whole name is
  // compared, not a piece of it.
  lib.put("_Archive/arena v1.2 - bob [1.2].PUGC");
  // One lock covers the whole test, because the lookup below and the later INSERT both work on its
  // connection.
  auto g = lib.db().lock();
  auto name = [&](const char* label) {
    return versions::stored_file_name(g->conn(), lib.ugc(), "TDM - Sky Arena v1.2 - Bob.pugc", label).value();
  };
  EXPECT_EQ(name("1.2"), "TDM - Sky Arena v1.2 - Bob [1.2].pugc");
  // A colon is not allowed in file names on Windows, and the label's colon comes out as an
  // underscore.
  EXPECT_EQ(name("a:b"), "TDM - Sky Arena v1.2 - Bob [a_b].pugc");
  // The same name in lower case does count as taken, so the next result carries (2).
  lib.put("_Archive/tdm - sky arena v1.2 - bob [1.2].pugc");
  EXPECT_EQ(name("1.2"), "TDM - Sky Arena v1.2 - Bob [1.2] (2).pugc");
  // The name with (2) is now claimed by a row alone, with no such file on disk. Names reserved in
  // the catalog must be skipped too, which leads to (3). Map id 1 fits because this is the first
  // map in the new catalog.
  ASSERT_TRUE(g->conn().exec("INSERT INTO maps (filename, status) VALUES ('x.pugc', 'installed');"
                             "INSERT INTO map_versions (map_id, file_hash, version_label, label_source, "
                             "stored_filename) VALUES (1, 'h', '1.2', 'filename', "
                             "'TDM - SKY ARENA v1.2 - Bob [1.2] (2).pugc')")
                  .ok());
  EXPECT_EQ(name("1.2"), "TDM - Sky Arena v1.2 - Bob [1.2] (3).pugc");
}

TEST_F(Versions, ActivationSwapsTheFilesAndTakesTheVersionsNumber) {
  // The scan reads version 1.3 from the file name; that label later appears in the brackets of the
  // stored name.
  int64_t map = scanned("Arena v1.3.pugc", "NEW");
  int64_t old = keep_version(map, "Arena v1.3 [1.2].pugc", "OLD", "1.2");
  ASSERT_TRUE(activate(old).ok());
  // The version's number goes into the name, then the name follows the
  // proposal (the in-game name leaves the version out by default).
  EXPECT_EQ(names(lib.ugc()), "Arena.pugc");
  EXPECT_EQ(test::read_file(lib.ugc() / "Arena.pugc"), "OLD");
  // The file that was present is kept under its old name plus its own label, so the swap loses
  // nothing and can be undone, as the second half of the test does.
  EXPECT_EQ(names(lib.archive()), "Arena v1.3 [1.3].pugc");
  EXPECT_EQ(test::read_file(lib.archive() / "Arena v1.3 [1.3].pugc"), "NEW");
  EXPECT_EQ(rows(map), "1.2:current:-;1.3:Arena v1.3 [1.3].pugc");
  // The maps row has to take over the version and hash of the activated file; with the old hash
  // the catalog would describe the file now in _Archive.
  EXPECT_EQ(cell("SELECT filename || '|' || version || '|' || file_hash FROM maps"),
            "Arena.pugc|1.2|" + hash::sha256_hex("OLD"));
  // Two entries, because the name changes in two steps: first 1.3 becomes 1.2, then the version is
  // dropped from the name.
  EXPECT_EQ(cell("SELECT group_concat(old_filename || '>' || new_filename || ':' || source) FROM map_filename_history"),
            "Arena v1.3.pugc>Arena v1.2.pugc:version,Arena v1.2.pugc>Arena.pugc:version");

  // And back: the kept file comes home.
  int64_t back = lib.int_of("SELECT id FROM map_versions WHERE version_label = '1.3'").value();
  ASSERT_TRUE(activate(back).ok());
  EXPECT_EQ(names(lib.ugc()), "Arena.pugc");
  EXPECT_EQ(test::read_file(lib.ugc() / "Arena.pugc"), "NEW");
  EXPECT_EQ(names(lib.archive()), "Arena v1.2 [1.2].pugc");
  EXPECT_EQ(rows(map), "1.3:current:-;1.2:Arena v1.2 [1.2].pugc");
}

TEST_F(Versions, ActivationRefusalsChangeNothing) {
  int64_t map = scanned("Arena.pugc", "NOW");
  // Picks out one row without naming the map, because the scanned map is the only one and has one
  // current version.
  int64_t current = lib.int_of("SELECT id FROM map_versions WHERE is_current = 1").value();
  int64_t deleted = keep_version(map, "Arena [d].pugc", "DELETED", "d");
  // A row without a stored name counts as deleted, even though the file is still on disk here: the
  // row decides, not the folder.
  lib.exec("UPDATE map_versions SET stored_filename = NULL WHERE id = " + std::to_string(deleted));
  int64_t missing = keep_version(map, "Arena [m].pugc", "MISSING", "m");
  // The opposite case: the row still names a file, but the folder no longer holds it.
  fs::remove(lib.archive() / "Arena [m].pugc");
  int64_t changed = keep_version(map, "Arena [c].pugc", "CHANGED", "c");
  // The row keeps the hash of "CHANGED", so the new bytes no longer match. Activating them would
  // install a file that is not the version it claims to be.
  test::write_file(lib.archive() / "Arena [c].pugc", "other bytes");
  // A kept copy equal to the present file: recording the present file would
  // make that row current and orphan its file in _Archive.
  int64_t same = keep_version(map, "Arena [s].pugc", "SAME", "s");
  test::write_file(lib.ugc() / "Arena.pugc", "SAME");

  const std::string archive = (lib.archive() / "Arena [m].pugc").string();
  struct Case {
    int64_t version;
    Texts want;
  };
  const Case cases[] = {
      {999, {"Version 999 nicht gefunden.", "Version 999 not found."}},
      {current, {"Diese Version ist schon die aktuelle.", "This version is already the current one."}},
      {deleted,
       {"Die Datei dieser Version wurde gelöscht — sie lässt sich nicht wiederherstellen.",
        "The file of this version was deleted — it cannot be restored."}},
      {missing, {"Die Datei der Version fehlt: " + archive, "The file of the version is missing: " + archive}},
      {changed,
       {"Die Archivdatei „Arena [c].pugc“ passt nicht mehr zu Version c — nichts geändert.",
        "The archive file “Arena [c].pugc” no longer matches version c — nothing changed."}},
      {same, {"Diese Version ist schon die aktuelle.", "This version is already the current one."}},
  };
  // Taken after all the setup, so that the comparison below shows a change made by any of the
  // refused calls.
  const std::string before = rows(map);
  for (const auto& c : cases) EXPECT_EQ(refusal([&] { return activate(c.version); }), c.want) << c.version;
  EXPECT_EQ(rows(map), before);
  EXPECT_EQ(names(lib.ugc()), "Arena.pugc");
  // Only the file removed by hand is absent; the refusals neither moved nor deleted one.
  EXPECT_EQ(names(lib.archive()), "Arena [c].pugc|Arena [d].pugc|Arena [s].pugc");

  lib.exec("UPDATE maps SET status = 'trashed'");
  // This version has its file and matching bytes, so the map's place in the trash is the only
  // reason left for the refusal.
  int64_t fine = keep_version(map, "Arena [f].pugc", "FINE", "f");
  EXPECT_EQ(refusal([&] { return activate(fine); }).en,
            "“Arena” is in the trash. Restore it first, then you can import a new version.");
}

TEST_F(Versions, TheActivatedFileGoesToTheMapsStatusFolder) {
  struct Case {
    const char* what;
    const char* status;
    bool standby;
    fs::path (test::LibraryFixture::*folder)() const;
  };
  // Archived: the file stays in _Archive and the status with it; standby: _Standby.
  int64_t archived = scanned("Kept.pugc", "K-NOW");
  // Status and file are moved together by hand, since activation looks for the present file in the
  // folder that the status implies.
  lib.exec("UPDATE maps SET status = 'archived' WHERE id = " + std::to_string(archived));
  fs::create_directories(lib.archive());
  fs::rename(lib.ugc() / "Kept.pugc", lib.archive() / "Kept.pugc");
  int64_t v = keep_version(archived, "Kept [0.9].pugc", "K-OLD", "0.9");
  ASSERT_TRUE(activate(v).ok());
  // The activated file takes the place of the present one inside _Archive, where the kept versions
  // lie as well, and the map is not installed by the switch.
  EXPECT_EQ(test::read_file(lib.archive() / "Kept.pugc"), "K-OLD");
  EXPECT_EQ(cell("SELECT status FROM maps WHERE id = " + std::to_string(archived)), "archived");

  int64_t parked = scanned("Parked.pugc", "P-NOW");
  // For standby the flag decides the folder while the status stays as it is.
  lib.exec("UPDATE maps SET standby = 1 WHERE id = " + std::to_string(parked));
  fs::create_directories(lib.standby());
  fs::rename(lib.ugc() / "Parked.pugc", lib.standby() / "Parked.pugc");
  v = keep_version(parked, "Parked [0.9].pugc", "P-OLD", "0.9");
  ASSERT_TRUE(activate(v).ok());
  EXPECT_EQ(test::read_file(lib.standby() / "Parked.pugc"), "P-OLD");

  // A wish-list map without a file: nothing to keep, it becomes installed.
  int64_t wish = lib.add_map("Wish.pugc", "wishlist");
  lib.exec("UPDATE maps SET display_name = 'Wish' WHERE id = " + std::to_string(wish));
  v = keep_version(wish, "Wish [1].pugc", "W", "1", "manual");
  ASSERT_TRUE(activate(v).ok());
  EXPECT_EQ(test::read_file(lib.ugc() / "Wish.pugc"), "W");
  EXPECT_EQ(cell("SELECT status FROM maps WHERE id = " + std::to_string(wish)), "installed");
}

TEST_F(Versions, ATakenTargetOrAFailedSwitchPutsTheFilesBack) {
  int64_t map = scanned("Arena v2.pugc", "TWO");
  int64_t one = keep_version(map, "Arena v2 [1].pugc", "ONE", "1");
  // The catalog refuses the switch: both files go back, the message asks for a refresh.
  lib.exec("CREATE TRIGGER refuse BEFORE UPDATE OF is_current ON map_versions WHEN NEW.is_current = 1 "
           "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  set_lang(Lang::En);
  Status s = activate(one);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().kind(), ErrorKind::Db);
  EXPECT_EQ(names(lib.ugc()), "Arena v2.pugc");
  EXPECT_EQ(test::read_file(lib.ugc() / "Arena v2.pugc"), "TWO");
  // Names alone would not show whether the two files had been exchanged, so the bytes are checked
  // as well.
  EXPECT_EQ(test::read_file(lib.archive() / "Arena v2 [1].pugc"), "ONE");
  EXPECT_EQ(names(lib.archive()), "Arena v2 [1].pugc");
  lib.exec("DROP TRIGGER refuse");

  // The incoming file cannot move: the previous one is put back.
  {
    platform::testing::FailureScope scope;
    // The failure has to hit after the previous file has left its place; a failure on the first
    // move would leave nothing to put back.
    platform::testing::fail_next(platform::testing::Op::Rename, EACCES, 1);
    EXPECT_FALSE(activate(one).ok());
  }
  EXPECT_EQ(test::read_file(lib.ugc() / "Arena v2.pugc"), "TWO");
  EXPECT_EQ(names(lib.archive()), "Arena v2 [1].pugc");
  EXPECT_EQ(cell("SELECT filename FROM maps WHERE id = " + std::to_string(map)), "Arena v2.pugc");

  // On standby the name is free in the UGC folder but taken in _Standby.
  lib.exec("UPDATE maps SET standby = 1");
  fs::create_directories(lib.standby());
  fs::rename(lib.ugc() / "Arena v2.pugc", lib.standby() / "Arena v2.pugc");
  // The label 1 turns "Arena v2" into "Arena v1", and this foreign file already holds that name in
  // the folder where the map really lies.
  lib.put("_Standby/Arena v1.pugc", "foreign");
  EXPECT_EQ(refusal([&] { return activate(one); }).en, "The UGC folder already contains “Arena v1.pugc”.");
  EXPECT_EQ(names(lib.standby()), "Arena v1.pugc|Arena v2.pugc");
  EXPECT_EQ(test::read_file(lib.standby() / "Arena v2.pugc"), "TWO");
  EXPECT_EQ(names(lib.archive()), "Arena v2 [1].pugc");
}

TEST_F(Versions, DeletingAKeptFileKeepsTheRowAsHistory) {
  int64_t map = scanned("Arena.pugc", "NOW");
  int64_t current = lib.int_of("SELECT id FROM map_versions WHERE is_current = 1").value();
  int64_t kept = keep_version(map, "Arena [1].pugc", "ONE", "1");
  int64_t gone = keep_version(map, "Arena [2].pugc", "TWO", "2");
  fs::remove(lib.archive() / "Arena [2].pugc");
  int64_t replaced = keep_version(map, "Arena [3].pugc", "THREE", "3");
  // The file under this name no longer has the recorded bytes, so it is not the kept version and
  // must survive the deletion.
  test::write_file(lib.archive() / "Arena [3].pugc", "someone else's");
  // A stored name from a restored backup that points out of _Archive.
  test::write_file(lib.ugc() / "victim.pugc", "VICTIM");
  int64_t hostile = keep_version(map, "x.pugc", "X", "4");
  // If the name were simply joined to the archive path, it would lead to victim.pugc in the UGC
  // folder.
  lib.exec("UPDATE map_versions SET stored_filename = '../victim.pugc' WHERE id = " + std::to_string(hostile));

  // All four succeed, whether or not a file could be removed: the wish is that the version has no
  // stored file, and the row is cleared in each case.
  for (int64_t v : {kept, gone, replaced, hostile}) EXPECT_TRUE(remove(v).ok()) << v;
  // Only "Arena [1].pugc" was deleted by the command. The third file stayed because its content
  // differs, and x.pugc because its row no longer named it.
  EXPECT_EQ(names(lib.archive()), "Arena [3].pugc|x.pugc");
  EXPECT_EQ(test::read_file(lib.ugc() / "victim.pugc"), "VICTIM");
  EXPECT_EQ(lib.int_of("SELECT COUNT(*) FROM map_versions WHERE stored_filename IS NOT NULL"), 0);
  // Five rows: the current version and the four whose files were given up. They stay as history
  // with no stored name.
  EXPECT_EQ(lib.int_of("SELECT COUNT(*) FROM map_versions"), 5);

  EXPECT_EQ(refusal([&] { return remove(kept); }),
            (Texts{"Die Datei dieser Version ist schon gelöscht.", "The file of this version is already deleted."}));
  EXPECT_EQ(refusal([&] { return remove(current); }),
            (Texts{"Die aktuelle Version kann nicht gelöscht werden.", "The current version cannot be deleted."}));
  // The version asked for is still the current one, yet the answer changes: the trash check comes
  // before the check for the current version. The message uses the display name, not the file
  // name.
  lib.exec("UPDATE maps SET status = 'trashed', display_name = 'Sky'");
  EXPECT_EQ(refusal([&] { return remove(current); }),
            (Texts{"„Sky“ liegt im Papierkorb. Stell sie erst wieder her.", "“Sky” is in the trash. Restore it first."}));
}

TEST_F(Versions, AFailedDeleteKeepsTheStoredName) {
  int64_t map = scanned("Arena.pugc", "NOW");
  int64_t kept = keep_version(map, "Arena [1].pugc", "ONE", "1");
  platform::testing::FailureScope scope;
  // The file cannot be removed, so the row has to keep its stored name. If it were cleared first,
  // the file would stay in _Archive with no row pointing to it, and a second try would be refused
  // as already deleted.
  platform::testing::fail_next(platform::testing::Op::Unlink, EBUSY);
  Status s = remove(kept);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().kind(), ErrorKind::Io);
  EXPECT_EQ(cell("SELECT stored_filename FROM map_versions WHERE id = " + std::to_string(kept)), "Arena [1].pugc");
  EXPECT_EQ(names(lib.archive()), "Arena [1].pugc");
}

}  // namespace
}  // namespace vantrel
