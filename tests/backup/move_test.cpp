// Moving an earlier folder's data in: the staging copy, the rewritten picture
// paths, the merge into an existing data folder, the note, the web view's
// storage, the lock and the retry rule. The earlier folder is never changed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <regex>

#include <fmt/format.h>

#include "backup/data_move.hpp"
#include "platform/fault_injection.hpp"
#include "support/take_over_fixture.hpp"

namespace vantrel::data_move {
namespace {

namespace fs = std::filesystem;
using platform::testing::fail_next;
using platform::testing::FailureScope;
using platform::testing::Op;
using test::make_library;
using test::read_file;
using test::sql_int;
using test::sql_rows;
using test::TakeOverHome;
using test::write_file;

// The note's lines without the byte-order mark and the line ends.
std::vector<std::string> note_lines(const fs::path& data_dir) {
  std::string text = read_file(data_dir / "MOVED-FROM.txt");
  EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_TRUE(text.size() >= 2 && text.substr(text.size() - 2) == "\r\n");
  std::vector<std::string> lines;
  // Starts behind the three bytes of the mark checked above. Each turn cuts up to the next line
  // end and steps over its two bytes, so after a closing "\r\n" the loop lands exactly on the end
  // and adds no empty last line.
  std::size_t at = 3;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Runs a start's take-over as the tests see it: the earlier folder is looked up from the data
// folder, then both go to move_if_needed. Without the second argument no web view storage is
// involved, so the note has no line about it.
Result<MoveOutcome> take_over(const TakeOverHome& h, const std::optional<WebviewFolders>& webview = std::nullopt) {
  return move_if_needed(h.data_dir(), earlier_data_folder(h.data_dir()), webview);
}

TEST(MoveData, IntoAMissingDataFolderTheStagingFolderBecomesIt) {
  TakeOverHome h;
  make_library(h.e1(), 3, 2);
  // The earlier folder can hold a note of its own. It must not come over, because the note in the
  // data folder tells of this move and, together with the catalog, marks it as done.
  write_file(h.e1() / "MOVED-FROM.txt", "its own note from an earlier take-over");
  write_file(h.e1() / "collections" / "c1" / "a.png", test::png_bytes("a"));
  // Neither a link nor a FIFO is a regular file or a folder. Following the link would copy a
  // foreign tree, and opening a FIFO for reading blocks until somebody writes to it.
  fs::create_directory_symlink("/etc", h.e1() / "a-link");
  ASSERT_EQ(::mkfifo((h.e1() / "a-fifo").c_str(), 0644), 0);
  // Serves twice below: as proof that the earlier folder did not change, and as the list of what
  // has to arrive.
  const auto before = test::manifest(h.e1());

  auto outcome = take_over(h);
  ASSERT_TRUE(outcome.ok()) << outcome.error().display();
  EXPECT_EQ(outcome->kind, MoveOutcome::Kind::Moved);
  EXPECT_EQ(outcome->rewritten, 9u) << "6 pictures and 3 thumbnails";

  EXPECT_EQ(test::manifest(h.e1()), before) << "the earlier folder is only read";
  // A successful move leaves neither its staging folder nor its lock file behind.
  EXPECT_FALSE(fs::exists(moving_dir(h.data_dir())));
  EXPECT_FALSE(fs::exists(h.lock_file()));
  // Everything but the note, the catalog's open lock, the link and the FIFO
  // came over, byte for byte.
  auto moved = test::manifest(h.data_dir());
  moved.erase("MOVED-FROM.txt");
  auto expected = before;
  // Guards the comparison: if the lock file had never been there, leaving it out of the expected
  // list would prove nothing.
  ASSERT_TRUE(expected.contains("catalog.db.lock")) << "the earlier catalog was opened by the program";
  for (const char* left_out : {"MOVED-FROM.txt", "catalog.db.lock", "a-link", "a-fifo"}) expected.erase(left_out);
  // The catalog is the one file that may differ, since its picture paths are rewritten. It is
  // taken out on both sides and examined through SQL below.
  moved.erase("catalog.db");
  expected.erase("catalog.db");
  EXPECT_EQ(moved, expected);

  const fs::path catalog = h.data_dir() / "catalog.db";
  EXPECT_EQ(sql_rows(catalog, "SELECT path FROM screenshots WHERE map_id = 2 ORDER BY id"),
            (std::vector<std::string>{(h.data_dir() / "screenshots/2/1.png").string(),
                                      (h.data_dir() / "screenshots/2/2.png").string()}));
  // Thumbnails sit in another table than the screenshots and count as well: three maps with two
  // pictures each give 6 + 3 = 9 rewritten paths.
  EXPECT_EQ(sql_rows(catalog, "SELECT thumbnail_path FROM maps WHERE id = 3"),
            std::vector<std::string>{(h.data_dir() / "screenshots/3/1.png").string()});
  EXPECT_EQ(test::sql_text(catalog, "PRAGMA journal_mode"), "delete") << "one self-contained file";

  const auto lines = note_lines(h.data_dir());
  // The shortest form of the note. Nothing was set aside, nothing clashed and no web view storage
  // was carried, so none of the optional lines appear between the count and the closing sentence.
  ASSERT_EQ(lines.size(), 5u);
  // The time is the moment of the move, so only its form can be checked.
  EXPECT_TRUE(
      std::regex_match(lines[0], std::regex("Vantrel hat diese Daten am \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d aus")))
      << lines[0];
  EXPECT_EQ(lines[1], h.e1().string());
  EXPECT_EQ(lines[2], "übernommen (neue App-Kennung de.kestrawn.vantrel).");
  EXPECT_EQ(lines[3], "9 Bildpfade auf den neuen Ordner umgestellt.");
  EXPECT_EQ(lines[4], "Der alte Ordner blieb als Sicherung stehen und kann gelöscht werden, sobald alles passt.");

  // Done once: the next start finds the pair of catalog and note.
  auto again = take_over(h);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->kind, MoveOutcome::Kind::NotNeeded);
}

// When the data folder exists it can't simply be replaced by the staging folder. Entries are
// merged one by one, what is already there wins, and only an empty catalog gives way to the
// earlier one.
TEST(MoveData, MergesIntoAnExistingDataFolderAndKeepsWhatIsThere) {
  TakeOverHome h;
  make_library(h.e1(), 2, 1);
  write_file(h.e1() / "screenshots" / "shared.png", "theirs");
  // Two clashes of kind: a file meets a folder of its name, and a folder meets a file. Neither can
  // be merged, so the existing entry has to stay whole in both directions.
  write_file(h.e1() / "file-vs-folder", "theirs");
  write_file(h.e1() / "folder-vs-file" / "x", "theirs");
  // The data folder of a first start: an empty catalog whose last write is
  // still in its -wal, a picture of the same name, and clashing kinds.
  test::make_unmerged_catalog(h.data_dir() / "catalog.db", 0);
  ASSERT_TRUE(fs::exists(h.data_dir() / "catalog.db-wal"));
  // Read before the move, so that the log set aside can be compared byte for byte. A checkpoint on
  // the way would have folded it into the database instead of leaving it as it is.
  const std::string own_wal = read_file(h.data_dir() / "catalog.db-wal");
  write_file(h.data_dir() / "screenshots" / "shared.png", "ours");
  write_file(h.data_dir() / "file-vs-folder" / "y", "ours");
  write_file(h.data_dir() / "folder-vs-file", "ours");

  auto outcome = take_over(h);
  ASSERT_TRUE(outcome.ok()) << outcome.error().display();
  ASSERT_EQ(outcome->kind, MoveOutcome::Kind::Moved);

  EXPECT_EQ(read_file(h.data_dir() / "screenshots" / "shared.png"), "ours");
  EXPECT_EQ(read_file(h.data_dir() / "file-vs-folder" / "y"), "ours");
  EXPECT_EQ(read_file(h.data_dir() / "folder-vs-file"), "ours");
  // The folder "screenshots" exists on both sides, so the merge has to go down into it: "1/1.png"
  // arrives although "shared.png" beside it is kept.
  EXPECT_TRUE(fs::exists(h.data_dir() / "screenshots" / "1" / "1.png")) << "merged into the existing folder";
  EXPECT_EQ(sql_int(h.data_dir() / "catalog.db", "SELECT COUNT(*) FROM maps"), 2);
  EXPECT_FALSE(fs::exists(moving_dir(h.data_dir())));

  // The empty catalog and its log, set aside under one name.
  std::string aside;
  for (const auto& e : fs::directory_iterator(h.data_dir())) {
    const std::string name = e.path().filename().string();
    // The name carries the time of the move and has to be searched for. regex_match must cover the
    // whole name, so the companion ending in "-wal" is not mistaken for the catalog.
    if (std::regex_match(name, std::regex("catalog\\.db\\.empty-\\d{8}-\\d{6}"))) aside = name;
  }
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(read_file(h.data_dir() / (aside + "-wal")), own_wal);
  // SQLite finds a log by the database's name. A log left here would sit beside the newly moved
  // catalog, to which it does not belong.
  EXPECT_FALSE(fs::exists(h.data_dir() / "catalog.db-wal"));

  const auto lines = note_lines(h.data_dir());
  // Four opening lines, one for the catalog set aside, one heading, three kept entries and the
  // closing sentence make ten.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[4], "Die leere Datenbank, die hier schon lag, heißt jetzt " + aside + ".");
  EXPECT_EQ(lines[5], "Diese Dateien gab es hier schon, sie blieben unverändert:");
  // Sorted because the test does not rely on the order in which the merge comes across the
  // entries.
  std::vector<std::string> kept(lines.begin() + 6, lines.begin() + 9);
  std::sort(kept.begin(), kept.end());
  // A clash of kinds is listed once, by the entry itself: "folder-vs-file" appears, the "x" inside
  // the earlier folder does not.
  EXPECT_EQ(kept, (std::vector<std::string>{"  " + (h.data_dir() / "file-vs-folder").string(),
                                            "  " + (h.data_dir() / "folder-vs-file").string(),
                                            "  " + (h.data_dir() / "screenshots" / "shared.png").string()}));
}

// A path is rewritten when it begins with an earlier folder followed by "/". The rest of it is
// carried over as bytes, neither normalised nor checked for its encoding.
TEST(MoveData, RewritesPathsUnderEveryEarlierFolderAndNothingElse) {
  TakeOverHome h;
  make_library(h.e1(), 1);
  const fs::path catalog = h.e1() / "catalog.db";
  const std::string e1 = h.e1().string(), e2 = h.e2().string(), d = h.data_dir().string();
  // Each pair is the stored path and the one expected after the move. Four of the seven change;
  // the lookalike folder, the bare folder and the foreign path must come out as they went in.
  const std::vector<std::pair<std::string, std::string>> paths = {
      {e1 + "/screenshots/1/a.png", d + "/screenshots/1/a.png"},
      {e2 + "/screenshots/1/b.png", d + "/screenshots/1/b.png"},  // taken over into E1 once, never rewritten
      {e1 + "//odd//slashes.png", d + "//odd//slashes.png"},      // only the prefix changes
      {e1 + "-other/c.png", e1 + "-other/c.png"},                 // a folder that only begins alike
      {e1, e1},                                                   // the folder itself, no "/"
      {"/home/someone/Pictures/d.png", "/home/someone/Pictures/d.png"},
      {e1 + "/n\xC3\xA4me-\xFF.png", d + "/n\xC3\xA4me-\xFF.png"},  // not valid UTF-8 after the prefix
  };
  // The paths go in as hex blobs cast to text, because a quoted literal is a poor carrier for the
  // stray byte 0xFF. As an unsigned byte it stays 255 and is written "FF"; a "/" becomes "2F".
  std::string sql;
  for (const auto& [from, to] : paths) {
    sql += "INSERT INTO screenshots (map_id, path) VALUES (1, CAST(X'";
    for (unsigned char ch : from) sql += fmt::format("{:02X}", ch);
    sql += "' AS TEXT));";
  }
  // The other two places that hold paths get one each: a thumbnail under the second earlier
  // folder, and a collection picture, which needs a collection and an item to hang on.
  sql += "UPDATE maps SET thumbnail_path = '" + e2 + "/t.png';";
  sql += "INSERT INTO collections (uuid, title, scope) VALUES ('u', 't', 'library');";
  sql += "INSERT INTO collection_items (collection_id, item_key, position, name) VALUES (1, 'k', 0, 'n');";
  sql += "INSERT INTO collection_item_images (item_id, path, position) VALUES (1, '" + e1 + "/collections/i.png', 0);";
  test::sql_exec(catalog, sql);

  auto outcome = take_over(h);
  ASSERT_TRUE(outcome.ok()) << outcome.error().display();
  EXPECT_EQ(outcome->rewritten, 6u) << "four screenshots, the thumbnail and the collection picture";
  const fs::path moved = h.data_dir() / "catalog.db";
  // Read back as blobs, so that the bytes are compared and not a text decoded on the way. Ordering
  // by id restores the insert order, which makes row i belong to pair i.
  auto rows = sql_rows(moved, "SELECT CAST(path AS BLOB) FROM screenshots ORDER BY id");
  // Ends the test on a wrong count, since the loop below indexes the rows by the pairs.
  ASSERT_EQ(rows.size(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(rows[i], paths[i].second) << paths[i].first;
  EXPECT_EQ(test::sql_text(moved, "SELECT thumbnail_path FROM maps"), d + "/t.png");
  EXPECT_EQ(test::sql_text(moved, "SELECT path FROM collection_item_images"), d + "/collections/i.png");
}

TEST(MoveData, ACatalogWithoutPictureTablesMovesWithTheOthersRewritten) {
  TakeOverHome h;
  fs::create_directories(h.e1());
  // This catalog has only the maps table, neither screenshots nor collection pictures. The missing
  // tables must not fail the move, and the row with a NULL thumbnail is not counted, which leaves
  // 1.
  test::sql_exec(h.e1() / "catalog.db",
                 "CREATE TABLE maps (id INTEGER PRIMARY KEY, thumbnail_path TEXT);"
                 "INSERT INTO maps (thumbnail_path) VALUES ('" +
                     h.e1().string() + "/t.png'), (NULL);");
  auto outcome = take_over(h);
  ASSERT_TRUE(outcome.ok()) << outcome.error().display();
  EXPECT_EQ(outcome->rewritten, 1u);
}

TEST(MoveData, TheNoteByteForByte) {
  // The text is built from the facts and a given time alone, so it can be compared whole. The
  // optional parts have fixed places: the catalog set aside, then the kept files, then the extra
  // lines, just before the closing sentence.
  MovedFromFacts facts{"/data/de.kestrawn.quorvik",
                       42,
                       {"/data/de.kestrawn.vantrel/a.png", "/data/x"},
                       "catalog.db.empty-20260102-030405",
                       {"Einstellungen der Oberfläche übernommen."}};
  EXPECT_EQ(moved_from_text(facts, "2026-01-02 03:04"),
            "\xEF\xBB\xBF"
            "Vantrel hat diese Daten am 2026-01-02 03:04 aus\r\n"
            "/data/de.kestrawn.quorvik\r\n"
            "übernommen (neue App-Kennung de.kestrawn.vantrel).\r\n"
            "42 Bildpfade auf den neuen Ordner umgestellt.\r\n"
            "Die leere Datenbank, die hier schon lag, heißt jetzt catalog.db.empty-20260102-030405.\r\n"
            "Diese Dateien gab es hier schon, sie blieben unverändert:\r\n"
            "  /data/de.kestrawn.vantrel/a.png\r\n"
            "  /data/x\r\n"
            "Einstellungen der Oberfläche übernommen.\r\n"
            "Der alte Ordner blieb als Sicherung stehen und kann gelöscht werden, sobald alles passt.\r\n");
}

TEST(MoveData, ALeftoverStagingFolderIsReplacedByAFreshCopy) {
  TakeOverHome h;
  make_library(h.e1(), 1, 1);
  // If the staging folder were reused, its leftovers would be moved into the data folder with the
  // fresh copy. The second file even takes the catalog's name without being a database.
  write_file(moving_dir(h.data_dir()) / "stale.png", "from an interrupted move");
  write_file(moving_dir(h.data_dir()) / "catalog.db", "stale");
  auto outcome = take_over(h);
  ASSERT_TRUE(outcome.ok()) << outcome.error().display();
  EXPECT_FALSE(fs::exists(h.data_dir() / "stale.png"));
  EXPECT_EQ(sql_int(h.data_dir() / "catalog.db", "SELECT COUNT(*) FROM maps"), 1);
}

// The web view's local storage: carried while this program's profile does
// not exist, never over it.
TEST(MoveData, WebviewStorageIsCarriedOnlyWhileTheTargetHasNone) {
  TakeOverHome h;
  make_library(h.e1(), 1);
  const WebviewFolders webview = webview_folders(h.state_home(), h.e1());
  const fs::path source = webview_local_storage_dir(webview.source);
  write_file(source / "file__0.localstorage", "pugc.view=grid");
  // Lock files are left out at every depth tried here. "sub" holds nothing else, so its arrival
  // further down shows that a folder comes over even when it ends up empty.
  write_file(source / "LOCK", "");
  write_file(source / "sub" / "LOCK", "");
  const auto source_before = test::manifest(webview.source);

  auto outcome = take_over(h, webview);
  ASSERT_TRUE(outcome.ok()) << outcome.error().display();
  EXPECT_EQ(outcome->kind, MoveOutcome::Kind::Moved);
  const fs::path carried = webview_local_storage_dir(webview.target);
  EXPECT_EQ(read_file(carried / "file__0.localstorage"), "pugc.view=grid");
  EXPECT_FALSE(fs::exists(carried / "LOCK"));
  EXPECT_FALSE(fs::exists(carried / "sub" / "LOCK"));
  EXPECT_TRUE(fs::is_directory(carried / "sub"));
  // The staging name used below the target must be gone once the storage is in place.
  EXPECT_FALSE(fs::exists(webview.target / "webview.moving"));
  EXPECT_EQ(test::manifest(webview.source), source_before);
  // Index 4 follows the four opening lines directly, because nothing was set aside and nothing
  // clashed in this move.
  EXPECT_EQ(note_lines(h.data_dir()).at(4), "Einstellungen der Oberfläche übernommen.");

  // The profile exists now: a later change there is never overwritten.
  write_file(carried / "file__0.localstorage", "pugc.view=list");
  fs::remove(h.data_dir() / "catalog.db");  // makes the catalog due again
  outcome = take_over(h, webview);
  ASSERT_TRUE(outcome.ok());
  // Copying the source a second time would have brought "grid" back.
  EXPECT_EQ(read_file(carried / "file__0.localstorage"), "pugc.view=list");
  EXPECT_EQ(note_lines(h.data_dir()).size(), 5u) << "no line about the web view";
}

TEST(MoveData, WebviewStorageAloneIsCarriedAfterAnEarlierTakeOver) {
  TakeOverHome h;
  make_library(h.e1(), 1);
  // The first take-over runs without web view folders, so that the catalog and note are complete
  // and only the storage is left to carry.
  ASSERT_EQ(take_over(h)->kind, MoveOutcome::Kind::Moved);
  const std::string note = read_file(h.data_dir() / "MOVED-FROM.txt");
  const WebviewFolders webview = webview_folders(h.state_home(), h.e1());
  write_file(webview_local_storage_dir(webview.source) / "file__0.localstorage", "x");

  auto outcome = take_over(h, webview);
  ASSERT_TRUE(outcome.ok()) << outcome.error().display();
  // The kind speaks of the catalog's move only. It is NotNeeded here even though the storage is
  // carried in the same call.
  EXPECT_EQ(outcome->kind, MoveOutcome::Kind::NotNeeded);
  EXPECT_EQ(read_file(webview_local_storage_dir(webview.target) / "file__0.localstorage"), "x");
  EXPECT_EQ(read_file(h.data_dir() / "MOVED-FROM.txt"), note) << "the note line is dropped";
  EXPECT_FALSE(fs::exists(h.lock_file()));
}

TEST(MoveData, AWebviewFailureIsNotedAndTheTakeOverGoesOn) {
  TakeOverHome h;
  make_library(h.e1(), 1);
  WebviewFolders webview = webview_folders(h.state_home(), h.e1());
  write_file(webview_local_storage_dir(webview.source) / "file__0.localstorage", "x");
  // The source stays valid, but the target is now a plain file. No folder can be made below it, so
  // carrying the storage has to fail.
  webview.target = h.temp().path() / "a-file";
  write_file(webview.target, "not a folder");

  auto outcome = take_over(h, webview);
  ASSERT_TRUE(outcome.ok()) << outcome.error().display();
  // The settings of the interface are worth less than the library, so their failure becomes a line
  // in the note and not an error of the move.
  EXPECT_EQ(outcome->kind, MoveOutcome::Kind::Moved);
  const auto lines = note_lines(h.data_dir());
  // rfind with position 0 only tries the very start, so this asks for a prefix. What follows it is
  // the text of the particular I/O error.
  EXPECT_EQ(lines.at(4).rfind("Einstellungen der Oberfläche nicht übernommen: I/O error: ", 0), 0u) << lines.at(4);
}

TEST(MoveIfNeeded, AHeldLockIsBusyAndAFailureKeepsTheLockFile) {
  TakeOverHome h;
  make_library(h.e1(), 1);
  {
    // A lock held elsewhere is an outcome and not an error, and nothing has been created by then,
    // not even the data folder. The end of this block releases it for the attempts below.
    auto held = h.hold_move_lock();
    auto outcome = take_over(h);
    ASSERT_TRUE(outcome.ok()) << outcome.error().display();
    EXPECT_EQ(outcome->kind, MoveOutcome::Kind::Busy);
    EXPECT_FALSE(fs::exists(h.data_dir()));
  }
  FailureScope scope;
  // With no data folder yet, the first rename is the one that would turn the staging folder into
  // it. One failure is enough, as a denied access is not tried again.
  fail_next(Op::Rename, EACCES);
  const auto before = test::manifest(h.e1());
  auto failed = take_over(h);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().kind(), ErrorKind::Io);
  // A failed move leaves its lock file behind; the successful one at the end of this test removes
  // it.
  EXPECT_TRUE(fs::exists(h.lock_file()));
  EXPECT_FALSE(fs::exists(h.data_dir() / "catalog.db"));
  EXPECT_EQ(test::manifest(h.e1()), before);
  // Tried again at the next start, from the untouched earlier folder.
  auto again = take_over(h);
  ASSERT_TRUE(again.ok()) << again.error().display();
  EXPECT_EQ(again->kind, MoveOutcome::Kind::Moved);
  EXPECT_FALSE(fs::exists(h.lock_file()));
}

TEST(MoveIfNeeded, AMergeStoppedBeforeTheCatalogIsDoneAgainWithTheMovedEntriesKept) {
  TakeOverHome h;
  make_library(h.e1(), 2, 1);
  // No maps, so this catalog counts as empty and is set aside instead of blocking the move. There
  // is no screenshots folder either, so the earlier one can go in with a single rename.
  make_library(h.data_dir(), 0);
  {
    // Renames: the empty catalog set aside, the screenshots folder merged;
    // the third, of the staged catalog, fails.
    FailureScope scope;
    // Two renames pass and the third fails, which leaves the pictures in place without a catalog.
    fail_next(Op::Rename, EACCES, /*skip=*/2);
    ASSERT_FALSE(move_data(h.data_dir(), h.e1(), {}).ok());
  }
  ASSERT_TRUE(fs::exists(h.data_dir() / "screenshots" / "1" / "1.png"));
  // The catalog goes in last. While it is missing the move counts as unfinished, and the next
  // start takes it up again.
  ASSERT_FALSE(fs::exists(h.data_dir() / "catalog.db"));

  auto outcome = take_over(h);
  ASSERT_TRUE(outcome.ok()) << outcome.error().display();
  EXPECT_EQ(outcome->kind, MoveOutcome::Kind::Moved);
  EXPECT_EQ(sql_int(h.data_dir() / "catalog.db", "SELECT COUNT(*) FROM maps"), 2);
  const auto lines = note_lines(h.data_dir());
  // Four opening lines, the heading, two kept pictures and the closing sentence. The empty catalog
  // was set aside by the first attempt, so the second has no line for it.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[4], "Diese Dateien gab es hier schon, sie blieben unverändert:");
  std::vector<std::string> kept{lines[5], lines[6]};
  std::sort(kept.begin(), kept.end());
  // The pictures the first attempt had already moved now count as existing files. They are kept
  // and listed, not overwritten.
  EXPECT_EQ(kept, (std::vector<std::string>{"  " + (h.data_dir() / "screenshots" / "1" / "1.png").string(),
                                            "  " + (h.data_dir() / "screenshots" / "2" / "1.png").string()}));
}

// Nothing is put in place before it is durable, and the note is written
// whole or not at all. The file layer's syncs, in order: the staging folder's
// file system, its folder after the rewrite, the data folder's parent after
// the rename, then the note's own file.
TEST(MoveIfNeeded, NothingIsPutInPlaceUnsyncedAndTheNoteIsNeverHalfWritten) {
  {
    TakeOverHome h;
    make_library(h.e1(), 1, 1);
    FailureScope scope;
    // Fails the first sync, that of the staging folder's file system, so the rename into place
    // must not happen.
    fail_next(Op::Fsync, EIO);
    ASSERT_FALSE(take_over(h).ok());
    EXPECT_FALSE(fs::exists(h.data_dir())) << "an unsynced copy stays in the staging folder";
  }
  {
    TakeOverHome h;
    make_library(h.e1(), 1, 1);
    FailureScope scope;
    // Three syncs pass, so the catalog is already in its place when the sync of the note's own
    // file fails.
    fail_next(Op::Fsync, EIO, /*skip=*/3);
    // The failure is reported although the library itself has arrived.
    ASSERT_FALSE(take_over(h).ok());
    EXPECT_EQ(sql_int(h.data_dir() / "catalog.db", "SELECT COUNT(*) FROM maps"), 1);
    EXPECT_EQ(test::file_names_in(h.data_dir()), std::vector<std::string>{"catalog.db"}) << "no note, no part of one";
  }
}

TEST(RenameRetrying, WaitsOutAFileInUseButNotADeniedAccess) {
  TakeOverHome h;
  const fs::path a = h.temp() / "a", b = h.temp() / "b";
  FailureScope scope;
  using Clock = std::chrono::steady_clock;
  auto ms_since = [](Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
  };

  write_file(a, "x");
  // Four failures with the fifth attempt succeeding. Together with the five failures further down
  // this fixes the limit at exactly five attempts.
  for (int i = 0; i < 4; ++i) fail_next(Op::Rename, EBUSY);
  auto t = Clock::now();
  ASSERT_TRUE(rename_retrying(a, b).ok());
  // Four waits lie between five attempts, so they average at least 195 ms each.
  EXPECT_GE(ms_since(t), 780);
  EXPECT_TRUE(fs::exists(b));

  // All five attempts fail, the error comes back as busy and the source stays where it was. This
  // also uses up the queued failures, so the next case starts without any.
  for (int i = 0; i < 5; ++i) fail_next(Op::Rename, ETXTBSY);
  auto busy = rename_retrying(b, a);
  ASSERT_FALSE(busy.ok());
  EXPECT_EQ(busy.error().io_kind(), IoKind::ResourceBusy);
  EXPECT_TRUE(fs::exists(b));

  // Only one failure is queued, so a second attempt would have succeeded. The error therefore
  // shows that there was none, and the time stays below a single wait.
  fail_next(Op::Rename, EACCES);
  t = Clock::now();
  auto denied = rename_retrying(b, a);
  ASSERT_FALSE(denied.ok());
  EXPECT_LT(ms_since(t), 150);
  EXPECT_EQ(denied.error().io_kind(), IoKind::PermissionDenied);

  // A plain POSIX rename would silently replace the file at the target, so the refusal has to come
  // from rename_retrying itself.
  write_file(a, "there");
  EXPECT_EQ(rename_retrying(b, a).error().io_kind(), IoKind::AlreadyExists) << "never replaces";
  // A folder that is already gone counts as removed.
  EXPECT_TRUE(remove_dir_all_retrying(h.temp() / "missing").ok());
}

}  // namespace
}  // namespace vantrel::data_move
