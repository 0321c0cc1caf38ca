// Taking an inbox file into the library: the path check, names and tags,
// the new map's rows, the version path with its previous file kept or
// deleted, and what happens to the files when a step fails.
#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/language.hpp"
#include "db/db.hpp"
#include "inbox/info_doc.hpp"
#include "inbox/take_over.hpp"
#include "library/hash.hpp"
#include "library/library.hpp"
#include "maps/pending_deletions.hpp"
#include "platform/fault_injection.hpp"
#include "support/catalog_test.hpp"
#include "support/log_capture.hpp"
#include "support/map_files_fixture.hpp"

namespace vantrel::inbox {
namespace {

namespace fs = std::filesystem;
using platform::testing::fail_next;
using platform::testing::FailureScope;
using platform::testing::Op;
using test::refusal;

class TakeOver : public test::MapFilesTest {
 protected:
  void SetUp() override { fs::create_directories(inbox); }
  void TearDown() override { set_lang(Lang::De); }

  fs::path drop(const std::string& name, const std::string& bytes) {
    test::write_file(inbox / name, bytes);
    return inbox / name;
  }
  static TakeOverRequest request(const fs::path& source, const std::string& target) {
    TakeOverRequest r;
    r.source_path = source.string();
    r.target_filename = target;
    return r;
  }
  static TakeOverRequest version_request(const fs::path& source, int64_t map) {
    TakeOverRequest r = request(source, "");
    r.version_of = map;
    return r;
  }
  Result<int64_t> take(const TakeOverRequest& r) { return take_over_file(lib.db(), r, lib.ugc(), folders()); }
  std::vector<InboxFolder> folders() const { return {InboxFolder{FolderKind::Downloads, inbox}}; }
  std::string rows(int64_t map) {
    return cell("SELECT group_concat(version_label || ':' || label_source || ':' || is_current || ':' || "
                "COALESCE(stored_filename, '-'), ';') FROM (SELECT * FROM map_versions WHERE map_id = " +
                std::to_string(map) + " ORDER BY id)");
  }
  int64_t count(const std::string& table) { return lib.int_of("SELECT COUNT(*) FROM " + table).value_or(-1); }

  fs::path inbox = lib.root() / "inbox";
};

TEST_F(TakeOver, OnlyAMapFileDirectlyInTheInboxIsTaken) {
  drop("Upper.PUGC", "upper");
  drop("note.pugc.txt", "text");
  drop(".pugc", "dot");
  test::write_file(inbox / "sub" / "Deep.pugc", "deep");
  test::write_file(lib.root() / "elsewhere" / "Out.pugc", "out");
  fs::create_symlink(lib.root() / "elsewhere" / "Out.pugc", inbox / "Link.pugc");
  fs::create_directories(inbox / "Folder.pugc");
  set_lang(Lang::En);

  EXPECT_EQ(check_inbox_path(inbox / "Upper.PUGC", folders()).value(), fs::canonical(inbox / "Upper.PUGC"));
  struct Case {
    fs::path path;
    std::string en;
  };
  const std::string not_direct = "File is not directly in PUGC-Inbox or Downloads: ";
  for (const Case& c : {Case{inbox / "note.pugc.txt", "Only .pugc files can be imported: "},
                        Case{inbox / ".pugc", "Only .pugc files can be imported: "},
                        Case{inbox / "sub" / "Deep.pugc", not_direct}, Case{inbox / "Link.pugc", not_direct},
                        Case{inbox / "Folder.pugc", "Not a .pugc file: "}}) {
    auto r = check_inbox_path(c.path, folders());
    ASSERT_FALSE(r.ok()) << c.path;
    EXPECT_EQ(r.error().text(), c.en + c.path.string());
  }
  auto gone = check_inbox_path(inbox / "Gone.pugc", folders());
  ASSERT_FALSE(gone.ok());
  EXPECT_TRUE(gone.error().text().starts_with("Inbox file not found: " + (inbox / "Gone.pugc").string() + " ("));
  // Nothing refused has moved.
  EXPECT_FALSE(take(request(inbox / "Link.pugc", "Out.pugc")).ok());
  EXPECT_TRUE(fs::exists(lib.root() / "elsewhere" / "Out.pugc"));
  EXPECT_EQ(names(lib.ugc()), "");
}

TEST_F(TakeOver, TargetNamesAreCheckedBeforeTheFileMoves) {
  lib.put("_Archive/Kept Map.pugc", "kept");
  scanned("Known.pugc", "known");
  lib.put("Game Map.pugc", "in the game");  // a file without a row
  std::string longest = std::string(175, 'a') + ".pugc";  // 180 characters
  struct Case {
    std::string target;
    std::string en;  // empty: any refusal of the file-name rule
  };
  const Case cases[] = {
      {longest + "x", "Invalid file name “" + error::shortened(longest + "x") + "”: too long"},
      {"\u202e.pugc", "Invalid file name “\u202e.pugc”: contains invisible text-direction controls"},
      {" x.pugc", "Invalid file name “ x.pugc”: must not begin with a blank or a dot"},
      {"..pugc", "Invalid file name “..pugc”: must not begin with a blank or a dot"},
      {"a/b.pugc", ""},
      {"..", ""},
      {std::string("nul\0l.pugc", 10), ""},
      {"KEPT map.pugc", "“Kept Map.pugc” is in the archive (_Archive). Please choose a different name."},
      {"game MAP.pugc", "The UGC folder already contains “game MAP.pugc”."},
      {"KNOWN.pugc", "The library already has an entry “KNOWN.pugc”. Choose a different name — or import the file "
                     "as a new version of this map."},
  };
  fs::path source = drop("download.pugc", "new");
  for (const Case& c : cases) {
    auto texts = refusal([&] { return take(request(source, c.target)); });
    if (!c.en.empty()) {
      EXPECT_EQ(texts.en, c.en);
    }
    EXPECT_EQ(test::read_file(source), "new") << c.target;
  }
  EXPECT_EQ(count("maps"), 1);

  // 180 characters pass on to the file-name rule, and the file moves.
  auto id = take(request(source, longest));
  ASSERT_TRUE(id.ok()) << id.error().display();
  EXPECT_EQ(test::read_file(lib.ugc() / longest), "new");
  EXPECT_FALSE(fs::exists(source));
}

TEST_F(TakeOver, ANewMapGetsItsRowsFromTheDialog) {
  fs::path source = drop("Sky Arena v1.3.pugc", "sky arena");
  ::setxattr(source.c_str(), "user.xdg.origin.url", "https://example.org/files/sky.pugc?x=1", 38, 0);
  auto info = drop("pugc-info-sky.json", test::info_doc().dump());
  TakeOverRequest r = request(source, "TDM - Sky Arena v1.3 - Bob.pugc");
  r.display_name = "Sky Arena";
  r.game_mode = " tdm ";
  r.creator = "Bob";
  r.version = "1.3";
  r.summary = "  short  ";
  r.tags = {"Parkour", "parkour ", "", "Fun"};
  r.version_label = "1.3";
  r.info_path = info.string();
  auto id = take(r);
  ASSERT_TRUE(id.ok()) << id.error().display();
  std::string where = " FROM maps WHERE id = " + std::to_string(*id);
  EXPECT_EQ(cell("SELECT display_name || '|' || creator || '|' || version || '|' || status || '|' || game_mode || "
                 "'|' || category_source || '|' || summary || '|' || tags || '|' || original_filename" + where),
            "Sky Arena|Bob|1.3|installed|TDM|manual|short|[\"Parkour\",\"Fun\"]|Sky Arena v1.3.pugc");
  EXPECT_EQ(cell("SELECT file_hash" + where), hash::sha256_hex("sky arena"));
  // The label equals the original name's version: it counts as from the file name.
  EXPECT_EQ(rows(*id), "1.3:filename:1:-");
  if (lib.text_of("SELECT download_url" + where)) {  // where the file system keeps attributes
    EXPECT_EQ(cell("SELECT download_url" + where), "https://example.org/files/sky.pugc");
  }
  // The info file that filled the dialog is gone; one that is none stays.
  EXPECT_FALSE(fs::exists(info));
  fs::path not_info = drop("pugc-info-other.json", "{}");
  TakeOverRequest other = request(drop("other.pugc", "other"), "Other.pugc");
  other.info_path = not_info.string();
  ASSERT_TRUE(take(other).ok());
  EXPECT_TRUE(fs::exists(not_info));

  // Refusals before anything moves: a tag, a category, a source link.
  fs::path next = drop("next.pugc", "next");
  TakeOverRequest bad = request(next, "Next.pugc");
  bad.tags = {"a,b"};
  EXPECT_EQ(refusal([&] { return take(bad); }).en, "Tag “a,b”: commas are not allowed.");
  bad.tags = {};
  bad.game_mode = "Nope";
  EXPECT_EQ(refusal([&] { return take(bad); }).en, "Unknown category “Nope”.");
  bad.game_mode.reset();
  bad.source_url = "ftp://x";
  refusal([&] { return take(bad); });
  EXPECT_TRUE(fs::exists(next));
  EXPECT_EQ(count("maps"), 2);
}

TEST_F(TakeOver, PlaylistAndCollectionTroubleKeepsTheMap) {
  // A playlist that follows a received collection refuses the map.
  lib.exec("INSERT INTO collections (id, uuid, title, scope) VALUES (1, 'u', 'Sent', 'library');"
           "INSERT INTO playlists (id, name, collection_id) VALUES (70, 'Received', 1);"
           "INSERT INTO collection_items (id, collection_id, item_key, position, name, rating, original_filename) "
           "VALUES (5, 1, 'k', 1, 'Item', 4, 'orig.pugc');"
           "INSERT INTO collection_item_hashes (item_id, file_hash) VALUES (5, '" +
           hash::sha256_hex("matching") + "');");
  TakeOverRequest r = request(drop("a.pugc", "other"), "A.pugc");
  r.playlist_id = 70;
  r.collection_item_id = 5;
  auto a = take(r);
  ASSERT_TRUE(a.ok()) << a.error().display();
  EXPECT_EQ(count("playlist_maps WHERE playlist_id = 70"), 0);
  EXPECT_EQ(cell("SELECT COALESCE(map_id, 'none') FROM collection_items WHERE id = 5"), "none");

  // A playlist deleted while the dialog was open: the map is taken in, on
  // both paths, and the playlist step is passed over with a warning.
  TakeOverRequest gone = request(drop("g.pugc", "gone"), "G.pugc");
  gone.playlist_id = 999;
  std::string logged = test::log_during([&] {
    auto g = take(gone);
    ASSERT_TRUE(g.ok()) << g.error().display();
  });
  EXPECT_NE(logged.find("WARN quorvik_lib::inbox: Nicht in die Playlist gelegt: Playlist 999 gibt es nicht mehr"),
            std::string::npos)
      << logged;
  EXPECT_EQ(count("maps WHERE filename = 'G.pugc'"), 1);
  EXPECT_TRUE(fs::exists(lib.ugc() / "G.pugc"));
  TakeOverRequest again = request(drop("g2.pugc", "gone, newer"), "");
  again.version_of = std::stoll(cell("SELECT id FROM maps WHERE filename = 'G.pugc'"));
  again.playlist_id = 999;
  auto v = take(again);
  ASSERT_TRUE(v.ok()) << v.error().display();
  EXPECT_EQ(count("map_versions WHERE map_id = " + std::to_string(*again.version_of)), 2);

  // The matching file links the item and takes its rating and original name.
  TakeOverRequest m = request(drop("b.pugc", "matching"), "B.pugc");
  m.collection_item_id = 5;
  auto b = take(m);
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(cell("SELECT map_id || ':' || match_kind || ':' || adopted FROM collection_items WHERE id = 5"),
            std::to_string(*b) + ":hash:1");
  EXPECT_EQ(cell("SELECT rating || ':' || original_filename FROM maps WHERE id = " + std::to_string(*b)),
            "4:orig.pugc");
  EXPECT_EQ(cell("SELECT original_filename FROM map_versions WHERE map_id = " + std::to_string(*b)), "orig.pugc");
}

TEST_F(TakeOver, ANewVersionKeepsOrDeletesThePreviousFile) {
  int64_t map = scanned("Arena v1.pugc", "ONE");
  // Archive by default: the previous file is kept in _Archive; the new one
  // ends under the map's proposed name.
  TakeOverRequest r = version_request(drop("Arena v2.pugc", "TWO"), map);
  r.summary = "new summary";
  r.tags = {"Fresh"};
  ASSERT_EQ(take(r).value(), map);
  EXPECT_EQ(names(lib.ugc()), "Arena.pugc");
  EXPECT_EQ(names(lib.archive()), "Arena v1 [1].pugc");
  EXPECT_EQ(rows(map), "1:filename:0:Arena v1 [1].pugc;2:filename:1:-");
  EXPECT_EQ(cell("SELECT summary || tags FROM maps WHERE id = " + std::to_string(map)), "new summary[\"Fresh\"]");

  // Delete: the previous file goes once the switch is committed.
  r = version_request(drop("Arena v3.pugc", "THREE"), map);
  r.old_version = OldVersionAction::Delete;
  ASSERT_TRUE(take(r).ok());
  EXPECT_EQ(test::file_names_in(lib.ugc()), (std::vector<std::string>{"Arena.pugc"}));
  EXPECT_EQ(test::read_file(lib.ugc() / "Arena.pugc"), "THREE");
  EXPECT_EQ(rows(map), "1:filename:0:Arena v1 [1].pugc;2:filename:0:-;3:filename:1:-");

  // The deleted version comes back with its label; the current one is kept.
  r = version_request(drop("again.pugc", "TWO"), map);
  r.version_label = "ignored";
  ASSERT_TRUE(take(r).ok());
  EXPECT_EQ(rows(map), "1:filename:0:Arena v1 [1].pugc;2:filename:1:-;3:filename:0:Arena v3 [3].pugc");
  EXPECT_EQ(test::read_file(lib.ugc() / "Arena.pugc"), "TWO");

  // The current version and a kept one are refused without touching a file.
  set_lang(Lang::En);
  fs::path same = drop("same.pugc", "TWO"), old = drop("old.pugc", "ONE");
  EXPECT_EQ(refusal([&] { return take(version_request(same, map)); }).en,
            "This file is already the current version of “Arena”.");
  EXPECT_EQ(refusal([&] { return take(version_request(old, map)); }).en,
            "This file is an older version (1) of “Arena” — please activate it in the details window.");
  EXPECT_TRUE(fs::exists(same) && fs::exists(old));
  EXPECT_EQ(names(lib.archive()), "Arena v1 [1].pugc|Arena v3 [3].pugc");

  // A target taken in another letter case puts the previous file back.
  lib.put("ARENA.pugc", "foreign");
  fs::path four = drop("Arena v4.pugc", "FOUR");
  EXPECT_EQ(refusal([&] { return take(version_request(four, map)); }).en,
            "The UGC folder already contains “Arena.pugc”.");
  EXPECT_EQ(names(lib.ugc()), "ARENA.pugc|Arena.pugc");
  EXPECT_EQ(test::read_file(lib.ugc() / "Arena.pugc"), "TWO");
  EXPECT_TRUE(fs::exists(four));
  EXPECT_EQ(refusal([&] { return take(version_request(four, 999)); }).en, "Map 999 not found.");
}

TEST_F(TakeOver, AFailedFinalDeleteStillSucceedsAndTheRescanFinishesIt) {
  int64_t map = scanned("Arena v1.pugc", "ONE");
  TakeOverRequest r = version_request(drop("Arena v2.pugc", "TWO"), map);
  r.old_version = OldVersionAction::Delete;
  {
    FailureScope scope;
    fail_next(Op::Unlink, EBUSY);
    ASSERT_EQ(take(r).value(), map);
  }
  EXPECT_TRUE(fs::exists(lib.ugc() / ".Arena v1.pugc.quorvik-old"));
  ASSERT_TRUE(library::rescan(lib.db(), lib.ugc(), lib.root() / "shots").ok());
  EXPECT_EQ(test::file_names_in(lib.ugc()), (std::vector<std::string>{"Arena.pugc"}));

  // Left by a switch that never committed: back under the name its row names.
  fs::rename(lib.ugc() / "Arena.pugc", lib.ugc() / ".Arena.pugc.quorvik-old");
  versions::settle_pending_deletions(lib.db(), lib.ugc());
  EXPECT_EQ(test::read_file(lib.ugc() / "Arena.pugc"), "TWO");
  // Neither named nor recorded as deleted: left alone.
  test::write_file(lib.ugc() / ".Stranger.pugc.quorvik-old", "stranger");
  versions::settle_pending_deletions(lib.db(), lib.ugc());
  EXPECT_TRUE(fs::exists(lib.ugc() / ".Stranger.pugc.quorvik-old"));
}

// A catalog write made to fail inside the transaction of the take-over.
constexpr const char* kRefuseTags =
    "CREATE TRIGGER refuse BEFORE UPDATE OF tags ON maps BEGIN SELECT RAISE(ABORT, 'refused'); END;";

TEST_F(TakeOver, AFailedNewMapTransactionPutsTheFileBack) {
  lib.exec(kRefuseTags);
  fs::path source = drop("dl.pugc", "bytes");
  TakeOverRequest r = request(source, "Map.pugc");
  r.tags = {"x"};
  auto failed = take(r);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().kind(), ErrorKind::Db);
  EXPECT_EQ(test::read_file(source), "bytes");
  EXPECT_EQ(names(lib.ugc()), "");
  EXPECT_EQ(count("maps") + count("map_versions"), 0);

  // The move back fails too: the message says where the file is.
  set_lang(Lang::En);
  {
    FailureScope scope;
    fail_next(Op::Rename, EACCES, 1);
    failed = take(r);
  }
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().text(), "The app's database could not be read or written. The new file is at " +
                                       (lib.ugc() / "Map.pugc").string() + ". Please click “Refresh” in the library.");
  EXPECT_EQ(test::read_file(lib.ugc() / "Map.pugc"), "bytes");
  EXPECT_EQ(count("maps"), 0);
}

TEST_F(TakeOver, AFailedSwitchPutsBothFilesBack) {
  int64_t map = scanned("Arena v1.pugc", "ONE");
  fs::path source = drop("Arena v2.pugc", "TWO");
  // The first move fails: nothing has moved.
  {
    FailureScope scope;
    fail_next(Op::Rename, EACCES);
    EXPECT_FALSE(take(version_request(source, map)).ok());
  }
  EXPECT_EQ(names(lib.ugc()), "Arena v1.pugc");
  EXPECT_TRUE(fs::exists(source));

  // The tags inside the switch's transaction fail: the switch is undone.
  lib.exec(kRefuseTags);
  for (auto action : {OldVersionAction::Archive, OldVersionAction::Delete}) {
    TakeOverRequest r = version_request(source, map);
    r.old_version = action;
    r.tags = {"x"};
    EXPECT_FALSE(take(r).ok());
    EXPECT_EQ(test::file_names_in(lib.ugc()), (std::vector<std::string>{"Arena v1.pugc"}));
    EXPECT_EQ(names(lib.archive()), "");
    EXPECT_EQ(test::read_file(source), "TWO");
    EXPECT_EQ(rows(map), "1:filename:1:-");
  }

  // The new file cannot go back either: nothing lost, both places named.
  set_lang(Lang::En);
  TakeOverRequest r = version_request(source, map);
  r.tags = {"x"};
  Result<int64_t> failed = Error::user("");
  {
    FailureScope scope;
    fail_next(Op::Rename, EACCES, 2);
    failed = take(r);
  }
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().text(), "The app's database could not be read or written. The new file is at " +
                                       (lib.ugc() / "Arena v2.pugc").string() + ". The previous version is at " +
                                       (lib.archive() / "Arena v1 [1].pugc").string() +
                                       ". Please click “Refresh” in the library.");
  EXPECT_EQ(test::read_file(lib.ugc() / "Arena v2.pugc"), "TWO");
  EXPECT_EQ(test::read_file(lib.archive() / "Arena v1 [1].pugc"), "ONE");
}

// A link to a file elsewhere swapped in for the inbox file after it was
// checked, just before it moves: it goes back to the inbox, the take-over is
// refused with its error, and neither the game's folder nor the catalog
// holds anything of it. New maps and new versions by turns.
TEST_F(TakeOver, ALinkSwappedInDuringTheMoveIsPutBackAndRefused) {
  set_lang(Lang::En);
  int64_t map = scanned("Arena v1.pugc", "ONE");
  const fs::path secret = lib.root() / "elsewhere" / "secret.pugc";
  test::write_file(secret, "SECRET");
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const bool version = round % 2 == 1;
    fs::path source = drop("Arena v2.pugc", "TWO " + std::to_string(round));
    TakeOverRequest r = version ? version_request(source, map) : request(source, "New Arena.pugc");
    if (version && round % 4 == 3) r.old_version = OldVersionAction::Delete;
    Result<int64_t> taken = Error::user("");
    {
      FailureScope scope;
      // Before the move into the game's folder: the new map's first rename,
      // a version's second (the previous file goes aside first).
      platform::testing::before_next(
          Op::Rename,
          [&] {
            fs::remove(source);
            fs::create_symlink(secret, source);
          },
          version ? 1 : 0);
      taken = take(r);
    }
    ASSERT_FALSE(taken.ok());
    EXPECT_EQ(taken.error().text(), "Not a .pugc file: " + source.string());
    EXPECT_TRUE(fs::is_symlink(source));
    EXPECT_EQ(test::read_file(secret), "SECRET");
    EXPECT_EQ(names(lib.ugc()), "Arena v1.pugc");
    EXPECT_EQ(test::read_file(lib.ugc() / "Arena v1.pugc"), "ONE");
    EXPECT_EQ(names(lib.archive()), "");
    EXPECT_EQ(count("maps"), 1);
    EXPECT_EQ(rows(map), "1:filename:1:-");
    EXPECT_EQ(cell("SELECT file_hash FROM maps"), hash::sha256_hex("ONE"));
    fs::remove(source);
    if (HasFailure()) return;
  }
}

// Across file systems the file layer copies, verifies and then removes.
TEST_F(TakeOver, AMoveAcrossFileSystems) {
  if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no tmpfs at /dev/shm";
  fs::path shm = fs::path("/dev/shm") / ("vantrel-take-" + std::to_string(::getpid()));
  fs::create_directories(shm);
  inbox = shm;
  fs::path source = drop("far.pugc", "far away");
  {
    FailureScope scope;
    fail_next(Op::AlteredWrite, EIO);
    set_lang(Lang::En);
    auto differs = take(request(source, "Far.pugc"));
    ASSERT_FALSE(differs.ok());
    EXPECT_EQ(differs.error().text(), "Copy of " + source.string() + " differs from the original — nothing moved");
  }
  EXPECT_TRUE(fs::exists(source));
  EXPECT_TRUE(test::file_names_in(lib.ugc()).empty());
  auto id = take(request(source, "Far.pugc"));
  ASSERT_TRUE(id.ok()) << id.error().display();
  EXPECT_EQ(test::read_file(lib.ugc() / "Far.pugc"), "far away");
  EXPECT_FALSE(fs::exists(source));
  fs::remove_all(shm);
}

}  // namespace
}  // namespace vantrel::inbox
