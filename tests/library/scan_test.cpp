// The library scan on temporary UGC folders.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>

#include <sys/time.h>

#include "core/language.hpp"
#include "db/map_writes.hpp"
#include "db/playlists.hpp"
#include "core/io.hpp"
#include "library/hash.hpp"
#include "library/placement.hpp"
#include "library/scan.hpp"
#include "platform/fault_injection.hpp"
#include "platform/files.hpp"
#include "support/library_fixture.hpp"
#include "support/log_capture.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using test::LibraryFixture;
using namespace platform::testing;

class Scan : public ::testing::Test {
 protected:
  void SetUp() override { set_lang(Lang::En); }
  LibraryFixture f;

  uint64_t scan() {
    auto r = scanner::scan_ugc_folder(f.db(), f.ugc());
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().display());
    return r.ok() ? *r : 0;
  }
  int64_t id_of(const std::string& filename) {
    return f.int_of("SELECT id FROM maps WHERE filename = '" + filename + "'").value_or(0);
  }
};

TEST(Hash, KnownValuesAndFilesAgreeWithBuffers) {
  EXPECT_EQ(hash::sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  test::TempDir tmp;
  std::string big(65536 * 2, 'x');  // an exact multiple of the read step
  test::write_file(tmp / "a.pugc", big);
  test::write_file(tmp / "b.pugc", big);
  test::write_file(tmp / "empty.pugc", "");
  EXPECT_EQ(*hash::hash_file(tmp / "a.pugc"), hash::sha256_hex(big));
  EXPECT_EQ(*hash::hash_file(tmp / "a.pugc"), *hash::hash_file(tmp / "b.pugc"));
  EXPECT_EQ(*hash::hash_file(tmp / "empty.pugc"), hash::sha256_hex(""));
  big[7] = 'y';
  EXPECT_NE(hash::sha256_hex(big), *hash::hash_file(tmp / "a.pugc"));
  for (const auto& p : {tmp.path(), tmp / "missing.pugc"}) {
    auto r = hash::hash_file(p);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind(), ErrorKind::Io);
  }
}

TEST_F(Scan, CountsMapFilesOnly) {
  f.put("Map.PUGC");
  f.put("a.b.PuGc");
  f.put(".pugc");
  f.put("map.pugc.part");
  fs::create_directories(f.ugc() / "x.pugc");
  f.put("_Standby/parked.pugc");
  f.put("TDM - Arena.pugc");
  EXPECT_EQ(scan(), 3u);
  EXPECT_EQ(f.int_of("SELECT COUNT(*) FROM maps"), 4);
  // New rows take their category hint from the catalog's category words.
  EXPECT_EQ(f.text_of("SELECT category_hint FROM maps WHERE filename = 'TDM - Arena.pugc'"), "TDM");
  int64_t parked = id_of("parked.pugc");
  EXPECT_EQ(f.int_of("SELECT standby FROM maps WHERE id = " + std::to_string(parked)), 1);
  EXPECT_EQ(f.int_of("SELECT pubg_prefix IS NULL FROM maps WHERE id = " + std::to_string(parked)), 1);
  EXPECT_EQ(f.text_of("SELECT file_hash FROM maps WHERE filename = 'Map.PUGC'"), hash::sha256_hex("PUGC:Map.PUGC"));
  EXPECT_EQ(f.int_of("SELECT COUNT(*) FROM map_versions WHERE is_current = 1"), 4);
}

// A map file whose name is not UTF-8 cannot be catalogued: each is named in
// one warning per scan, with its bytes replaced, in every folder the scan reads.
TEST_F(Scan, MapFilesWhoseNamesAreNotUtf8AreNamedInAWarning) {
  f.put("\xff.pugc");
  f.put("_Standby/b\xfe.pugc");
  f.put("_Archive/c\xc3.pugc");
  f.put("Fine.pugc");
  for (int round = 0; round < 2; ++round) {
    auto warned = test::warnings_during([&] { EXPECT_EQ(scan(), 1u); });
    ASSERT_EQ(warned.size(), 3u);
    for (const fs::path& named : {f.ugc() / "\uFFFD.pugc", f.standby() / "b\uFFFD.pugc", f.archive() / "c\uFFFD.pugc"}) {
      bool found = false;
      for (const auto& line : warned) found = found || line.find(named.string()) != std::string::npos;
      EXPECT_TRUE(found) << named;
    }
  }
  EXPECT_EQ(f.int_of("SELECT COUNT(*) FROM maps"), 1);
}

TEST_F(Scan, MissingFolderAndFileInPlaceOfTheFolder) {
  auto r = scanner::scan_ugc_folder(f.db(), f.ugc() / "missing");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, 0u);
  test::write_file(f.root() / "plain", "x");
  auto e = scanner::scan_ugc_folder(f.db(), f.root() / "plain");
  ASSERT_FALSE(e.ok());
  EXPECT_EQ(e.error().text(), "The UGC folder is not a folder: " + (f.root() / "plain").string());
}

TEST_F(Scan, FileRenamedOutsideIsRecognisedByHash) {
  f.put("Old name.pugc", "content");
  scan();
  int64_t id = id_of("Old name.pugc");
  fs::rename(f.ugc() / "Old name.pugc", f.ugc() / "New name.pugc");
  EXPECT_EQ(scan(), 1u);
  EXPECT_EQ(f.filename_of(id), "New name.pugc");
  EXPECT_EQ(f.int_of("SELECT COUNT(*) FROM maps"), 1);
  EXPECT_EQ(f.text_of("SELECT old_filename || '>' || new_filename || ':' || source FROM map_filename_history"),
            "Old name.pugc>New name.pugc:external");

  // Two rows of that content both gone: no choice, a new row.
  f.add_map("gone 1.pugc");
  f.add_map("gone 2.pugc");
  f.exec("UPDATE maps SET file_hash = 'h2' WHERE filename LIKE 'gone %'");
  f.put("third.pugc", "same");
  f.exec("UPDATE maps SET file_hash = '" + hash::sha256_hex("same") + "' WHERE file_hash = 'h2'");
  scan();
  EXPECT_NE(id_of("third.pugc"), 0);
  EXPECT_EQ(f.int_of("SELECT COUNT(*) FROM maps"), 4);
}

// A map away from the game (trashed, archived or parked) whose file the user
// put back into the game's folder under another name: the content tells the
// row, which keeps its id (and so its rating, history and playlists).
TEST(ScanByHash, MapAwayFromTheGameComesBackUnderANewName) {
  struct Case {
    const char* status;
    bool standby;
  };
  for (const Case& c : {Case{"trashed", false}, Case{"archived", false}, Case{"installed", true}}) {
    LibraryFixture g;
    int64_t id = g.add_map("Away.pugc", c.status, c.standby);
    g.exec("UPDATE maps SET file_hash = '" + hash::sha256_hex("the content") + "', rating = 4");
    if (std::string(c.status) == "trashed")
      g.exec("UPDATE maps SET trashed_at = '2026-01-01T00:00:00Z', trashed_from = 'installed'");
    g.put("Back again.pugc", "the content");
    auto r = scanner::scan_ugc_folder(g.db(), g.ugc());
    ASSERT_TRUE(r.ok()) << c.status;
    const std::string what = std::string(c.status) + (c.standby ? " parked" : "");
    EXPECT_EQ(g.int_of("SELECT COUNT(*) FROM maps"), 1) << what;
    EXPECT_EQ(g.filename_of(id), "Back again.pugc") << what;
    EXPECT_EQ(g.text_of("SELECT status FROM maps WHERE id = " + std::to_string(id)), "installed") << what;
    EXPECT_EQ(g.int_of("SELECT standby FROM maps WHERE id = " + std::to_string(id)), 0) << what;
    EXPECT_EQ(g.int_of("SELECT rating FROM maps WHERE id = " + std::to_string(id)), 4) << what;
  }
}

TEST_F(Scan, TrashedMapPutBackBecomesInstalled) {
  int64_t id = f.add_map("Back.pugc", "trashed");
  f.exec("UPDATE maps SET trashed_at = '2026-01-01T00:00:00Z', trashed_from = 'installed'");
  f.put("Back.pugc");
  scan();
  EXPECT_EQ(f.text_of("SELECT status FROM maps WHERE id = " + std::to_string(id)), "installed");
  EXPECT_EQ(f.int_of("SELECT trashed_at IS NULL AND trashed_from IS NULL FROM maps"), 1);
}

TEST_F(Scan, UnchangedFilesAreNotReadAgainNorRowsRewritten) {
  f.put("Same.pugc", "one");
  scan();
  int64_t id = id_of("Same.pugc");
  f.exec("UPDATE maps SET updated_at = '2000-01-01 00:00:00'");
  {
    FailureScope scope;
    fail_next(Op::Read, EIO);  // would clear the hash if the file were read
    scan();
    EXPECT_EQ(injected(Op::Read), EIO) << "the unchanged file was read";
  }
  EXPECT_EQ(f.text_of("SELECT file_hash FROM maps WHERE id = " + std::to_string(id)), hash::sha256_hex("one"));
  EXPECT_EQ(f.text_of("SELECT updated_at FROM maps WHERE id = " + std::to_string(id)), "2000-01-01 00:00:00");

  // New content and time: hashed again, the current version follows.
  f.put("Same.pugc", "two, longer");
  fs::last_write_time(f.ugc() / "Same.pugc", fs::last_write_time(f.ugc() / "Same.pugc") + std::chrono::seconds(5));
  scan();
  EXPECT_EQ(f.text_of("SELECT file_hash FROM maps WHERE id = " + std::to_string(id)), hash::sha256_hex("two, longer"));
  EXPECT_EQ(f.text_of("SELECT file_hash FROM map_versions WHERE is_current = 1 AND map_id = " + std::to_string(id)),
            hash::sha256_hex("two, longer"));
  EXPECT_EQ(f.int_of("SELECT COUNT(*) FROM map_versions WHERE map_id = " + std::to_string(id)), 2);
}

// A file whose size and time are unchanged is passed over on the up-front
// read alone only while its row needs nothing: each of these rows still gets
// its write.
TEST_F(Scan, UnchangedFilesStillMendTheirRows) {
  f.put("TDM - Kept v1 - Bob.pugc", "kept");
  scan();
  const std::string row = "FROM maps WHERE filename = 'TDM - Kept v1 - Bob.pugc'";
  const std::string id = std::to_string(id_of("TDM - Kept v1 - Bob.pugc"));
  struct Case {
    std::string change, check;
  };
  for (const Case& c : std::vector<Case>{
           {"UPDATE maps SET creator = NULL", "SELECT creator = 'Bob' " + row},
           {"UPDATE maps SET status = 'trashed', trashed_at = 'x', trashed_from = 'installed'",
            "SELECT status = 'installed' AND trashed_at IS NULL " + row},
           {"UPDATE maps SET standby = 1", "SELECT standby = 0 " + row},
           {"UPDATE maps SET original_filename = NULL", "SELECT original_filename IS NOT NULL " + row},
           {"DELETE FROM map_versions", "SELECT COUNT(*) FROM map_versions WHERE is_current = 1 AND map_id = " + id},
           {"UPDATE map_versions SET file_mtime = 1", "SELECT v.file_mtime = m.file_mtime FROM map_versions v "
                                                      "JOIN maps m ON m.id = v.map_id WHERE v.is_current = 1"},
       }) {
    f.exec(c.change);
    EXPECT_EQ(scan(), 1u);
    EXPECT_EQ(f.int_of(c.check), 1) << c.change;
  }
}

// The origin of a file is read once per change of it: a rescan of unchanged
// files opens none of them; an origin written afterwards (size and time as
// they were, the inode's change time moved) and a new time are read again.
TEST_F(Scan, OriginIsReadOncePerChangeOfTheFile) {
  // The kernel stamps inodes from a clock that moves in ticks of a few
  // milliseconds: waiting past one keeps "before the scan" and "after it"
  // apart.
  auto next_tick = [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); };
  auto scan_opening_nothing = [&](const char* what) {
    FailureScope scope;
    fail_next(Op::Open, EIO);
    EXPECT_EQ(scan(), 2u);
    EXPECT_EQ(injected(Op::Open), EIO) << what;
  };
  f.put("Plain.pugc", "one");
  f.put("Marked.pugc", "two");
  const platform::DownloadOrigin origin{"https://maps.example.org/get/7", std::nullopt};
  if (!platform::write_download_origin(f.ugc() / "Marked.pugc", origin).ok())
    GTEST_SKIP() << "the temporary folder keeps no extended attributes";
  next_tick();
  scan();
  EXPECT_EQ(f.text_of("SELECT download_host FROM maps WHERE filename = 'Marked.pugc'"), "maps.example.org");
  EXPECT_FALSE(f.text_of("SELECT download_host FROM maps WHERE filename = 'Plain.pugc'"));

  // Nothing changed: no map file is opened at all.
  next_tick();
  scan_opening_nothing("an unchanged map file was opened");

  // An origin written to the file afterwards, with its size and time as they
  // were, is read by the next scan, and then not again.
  ASSERT_TRUE(platform::write_download_origin(f.ugc() / "Plain.pugc", origin).ok());
  next_tick();
  scan();
  EXPECT_EQ(f.text_of("SELECT download_host FROM maps WHERE filename = 'Plain.pugc'"), "maps.example.org");
  next_tick();
  scan_opening_nothing("a map file was opened again");

  // A new time is a new file as far as its origin goes.
  f.exec("UPDATE maps SET download_host = NULL, download_url = NULL");
  fs::last_write_time(f.ugc() / "Plain.pugc", fs::last_write_time(f.ugc() / "Plain.pugc") + std::chrono::seconds(5));
  scan();
  EXPECT_EQ(f.text_of("SELECT download_host FROM maps WHERE filename = 'Plain.pugc'"), "maps.example.org");
}

TEST_F(Scan, RecognisedFileTakesThePrefixOfTheNameFound) {
  // A crash between the move into the game and its row: the file carries
  // its new number, the row still says _Standby without number.
  f.put("03 Foo.pugc", "foo");
  int64_t id = f.add_map("Foo.pugc", "installed", true);
  f.exec("UPDATE maps SET file_hash = '" + hash::sha256_hex("foo") + "'");
  scan();
  EXPECT_EQ(f.filename_of(id), "03 Foo.pugc");
  EXPECT_EQ(f.text_of("SELECT pubg_prefix FROM maps WHERE id = " + std::to_string(id)), "03 ");
  EXPECT_EQ(f.int_of("SELECT standby FROM maps WHERE id = " + std::to_string(id)), 0);
  {
    auto g = f.db().lock();
    ASSERT_TRUE(db::set_map_favorite(g->conn(), id, true).ok());
  }
  auto out = placement::align(f.db(), f.ugc());
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(f.names_in(f.ugc()), (std::vector<std::string>{"01 Foo.pugc"}));

  // The other way: a file that left the game still carries no number.
  EXPECT_EQ(scanner::derive_prefix("Foo.pugc", "03 Foo.pugc", "03 "), std::nullopt);
  EXPECT_EQ(scanner::derive_prefix("007 Foo.pugc", "03 Foo.pugc", "03 "), "007 ");
  EXPECT_EQ(scanner::derive_prefix("Bar.pugc", "03 Foo.pugc", "03 "), std::nullopt);
}

TEST_F(Scan, StatusFoldersFollowTheirOwnRules) {
  // The same name in the game folder and in _Standby: only the first counts.
  f.put("Both.pugc", "root copy");
  f.put("_Standby/Both.pugc", "standby copy");
  // An archived map: its _Archive file is its own, a same-named _Standby copy
  // is passed over.
  int64_t arch = f.add_map("Arch.pugc", "archived");
  f.put("_Archive/Arch.pugc", "archived bytes");
  f.put("_Standby/Arch.pugc", "stray copy");
  // An archived map whose file turns up only in _Standby is installed there.
  int64_t back = f.add_map("Back.pugc", "archived");
  f.put("_Standby/Back.pugc", "back");
  // An installed map recorded in the game with a number, found in _Standby.
  int64_t parked = f.add_map("07 Parked.pugc", "installed", false, "07 ");
  f.put("_Standby/07 Parked.pugc", "parked");
  // A file in _Archive without a row is none of the scan's business.
  f.put("_Archive/Stranger.pugc", "stranger");

  EXPECT_EQ(scan(), 1u) << "only files of the game folder itself count";
  struct Want {
    std::string filename;
    int64_t standby;
    std::string status;
  };
  for (const auto& [id, want] : std::vector<std::pair<int64_t, Want>>{
           {id_of("Both.pugc"), {"Both.pugc", 0, "installed"}},
           {arch, {"Arch.pugc", 0, "archived"}},
           {back, {"Back.pugc", 1, "installed"}},
           {parked, {"07 Parked.pugc", 1, "installed"}},
       }) {
    std::string where = " FROM maps WHERE id = " + std::to_string(id);
    EXPECT_EQ(f.filename_of(id), want.filename);
    EXPECT_EQ(f.int_of("SELECT standby" + where), want.standby) << want.filename;
    EXPECT_EQ(f.text_of("SELECT status" + where), want.status) << want.filename;
  }
  EXPECT_EQ(f.int_of("SELECT COUNT(*) FROM maps WHERE filename = 'Both.pugc'"), 1);
  EXPECT_EQ(f.text_of("SELECT file_hash FROM maps WHERE filename = 'Both.pugc'"), hash::sha256_hex("root copy"));
  EXPECT_EQ(f.text_of("SELECT file_hash FROM maps WHERE id = " + std::to_string(arch)),
            hash::sha256_hex("archived bytes"));
  EXPECT_EQ(f.text_of("SELECT pubg_prefix FROM maps WHERE id = " + std::to_string(parked)), std::nullopt);
  EXPECT_EQ(f.int_of("SELECT COUNT(*) FROM maps WHERE filename = 'Stranger.pugc'"), 0);
}

// Many files are written in groups, each in one transaction: every group
// is kept, also those before a write that fails, and a file renamed outside
// is still recognised in the middle of a group.
TEST_F(Scan, ManyFilesKeepEveryWriteBeforeAFailure) {
  constexpr int kFiles = 1200;
  for (int i = 0; i < kFiles; ++i) f.put("Map " + std::to_string(i) + ".pugc", "content " + std::to_string(i));
  EXPECT_EQ(scan(), static_cast<uint64_t>(kFiles));
  EXPECT_EQ(f.int_of("SELECT COUNT(*) FROM maps"), kFiles);
  EXPECT_EQ(f.int_of("SELECT COUNT(*) FROM map_versions WHERE is_current = 1"), kFiles);

  fs::rename(f.ugc() / "Map 7.pugc", f.ugc() / "Map 7 renamed.pugc");
  EXPECT_EQ(scan(), static_cast<uint64_t>(kFiles));
  EXPECT_EQ(f.int_of("SELECT COUNT(*) FROM maps"), kFiles);
  EXPECT_EQ(f.int_of("SELECT COUNT(*) FROM map_filename_history WHERE source = 'external'"), 1);

  // A fresh catalog that refuses one file far into the listing.
  test::LibraryFixture g;
  for (const auto& name : io::list_names(f.ugc()).value_or(std::vector<std::string>{})) fs::copy_file(f.ugc() / name, g.ugc() / name);
  std::vector<std::string> order = io::list_names(g.ugc()).value_or(std::vector<std::string>{});
  const std::size_t refused = 700;
  g.exec("CREATE TRIGGER refuse BEFORE INSERT ON maps WHEN NEW.filename = '" + order[refused] +
         "' BEGIN SELECT RAISE(ABORT, 'refused'); END");
  auto r = scanner::scan_ugc_folder(g.db(), g.ugc());
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().display().find("refused"), std::string::npos) << r.error().display();
  EXPECT_EQ(g.int_of("SELECT COUNT(*) FROM maps"), static_cast<int64_t>(refused));
  EXPECT_EQ(g.int_of("SELECT COUNT(*) FROM map_versions"), static_cast<int64_t>(refused));
}

// The catalog as text: every row of the maps, their versions and their name
// history, keyed by file name instead of id (the two scans may meet the
// files in another order), without the times the rows were written.
std::string catalog_text(LibraryFixture& lib) {
  std::string out;
  auto g = lib.db().lock();
  EXPECT_TRUE(g.ok());
  auto dump = [&](const std::string& sql) {
    auto st = g->conn().prepare(sql);
    ASSERT_TRUE(st.ok()) << st.error().display();
    ASSERT_TRUE(st->each([&](db::Stmt& r) {
                    for (int i = 0; i < r.column_count(); ++i) {
                      std::string name = r.column_name(i);
                      if (name == "id" || name == "added_at" || name == "updated_at" || name == "map_id") continue;
                      out += name + "=" + (r.is_null(i) ? "NULL" : r.col_text(i)) + " ";
                    }
                    out += "\n";
                  }).ok());
  };
  dump("SELECT * FROM maps ORDER BY filename");
  dump("SELECT m.filename AS of_map, v.* FROM map_versions v JOIN maps m ON m.id = v.map_id ORDER BY m.filename, v.file_hash");
  dump("SELECT m.filename AS of_map, h.old_filename, h.new_filename, h.source FROM map_filename_history h "
       "JOIN maps m ON m.id = h.map_id ORDER BY m.filename, h.id");
  return out;
}

// Files without a row are written by a direct insert of the row and its first
// version; the catalog must read as if each had gone the general way, over
// every kind of name, origin and place, next to rows found by name or content.
TEST(ScanNewMaps, DirectInsertLeavesTheCatalogOfTheGeneralWrites) {
  const platform::DownloadOrigin from_site{"https://maps.example.org/get/7", std::nullopt};
  const platform::DownloadOrigin from_page{std::nullopt, "https://www.example.net/pubg/map/9?ref=x"};
  // Every file gets a time of its own: the two folders are made apart.
  auto put = [](LibraryFixture& lib, const std::string& name, const std::string& bytes, std::time_t secs) {
    fs::path p = lib.put(name, bytes);
    struct timeval tv[2] = {{secs, 0}, {secs, 0}};
    EXPECT_EQ(::utimes(p.c_str(), tv), 0);
    return p;
  };
  auto build = [&](LibraryFixture& lib) {
    const char* names[] = {"TDM - Sky Arena v1.3 - Bob", "Plain name", "Arena (upd 12.03.2024)", "RACE - Track",
                           "Desert v2 - Lena", "zombie - Castle [beta]", "Neon 07"};
    for (int i = 0; i < 40; ++i) {
      std::string name = std::string(names[i % 7]) + " " + std::to_string(i) + ".pugc";
      if (i % 10 == 6) name = "_Standby/" + name;  // some with an origin, which _Standby leaves alone
      fs::path p = put(lib, name, "content " + std::to_string(i), 1715000000 + i * 86400);
      if (i % 5 == 1) (void)platform::write_download_origin(p, from_site);
      if (i % 5 == 2) (void)platform::write_download_origin(p, from_page);
    }
    // Two new files of one content, and one with the content of a wish.
    put(lib, "Twin A.pugc", "twins", 1700000000);
    put(lib, "Twin B.pugc", "twins", 1700000000);
    lib.add_map("Wished.pugc", "wishlist");
    lib.exec("UPDATE maps SET file_hash = '" + hash::sha256_hex("wished") + "' WHERE filename = 'Wished.pugc'");
    put(lib, "Got it.pugc", "wished", 1700000000);
    // A map renamed outside, a trashed one put back, a known one lacking its
    // name parts, and a map gone from the game whose file is parked.
    lib.add_map("Old name.pugc");
    lib.exec("UPDATE maps SET file_hash = '" + hash::sha256_hex("renamed") + "' WHERE filename = 'Old name.pugc'");
    put(lib, "New name v3.pugc", "renamed", 1700000000);
    lib.add_map("Back.pugc", "trashed");
    put(lib, "Back.pugc", "back", 1700000000);
    lib.add_map("FFA - Known v2 - Kuro.pugc");
    put(lib, "FFA - Known v2 - Kuro.pugc", "known", 1700000000);
    lib.add_map("Away.pugc");
    lib.exec("UPDATE maps SET file_hash = '" + hash::sha256_hex("away") + "' WHERE filename = 'Away.pugc'");
    put(lib, "_Standby/Away again.pugc", "away", 1700000000);
  };
  LibraryFixture direct, general;
  build(direct);
  build(general);
  auto direct_scan = scanner::scan_ugc_folder(direct.db(), direct.ugc());
  std::optional<Result<uint64_t>> general_scan;
  {
    scanner::testing::GeneralWritesOnly one_by_one;
    general_scan = scanner::scan_ugc_folder(general.db(), general.ugc());
  }
  ASSERT_TRUE(direct_scan.ok() && general_scan->ok());
  EXPECT_EQ(*direct_scan, **general_scan);
  const std::string text = catalog_text(direct);
  EXPECT_EQ(text, catalog_text(general));
  // The set covers what it means to: origins found, a row found by content,
  // both twins and the wished content as rows of their own, labels of each kind.
  EXPECT_NE(text.find("download_host=maps.example.org"), std::string::npos);
  EXPECT_NE(text.find("download_host=www.example.net"), std::string::npos);
  EXPECT_NE(text.find("old_filename=Old name.pugc new_filename=New name v3.pugc source=external"), std::string::npos);
  EXPECT_EQ(direct.int_of("SELECT COUNT(*) FROM maps WHERE filename IN ('Twin A.pugc', 'Twin B.pugc', 'Got it.pugc')"), 3);
  EXPECT_EQ(direct.int_of("SELECT COUNT(DISTINCT label_source) FROM map_versions"), 2);
  EXPECT_EQ(direct.int_of("SELECT COUNT(*) FROM maps WHERE standby = 1"), 5);
  EXPECT_EQ(direct.int_of("SELECT COUNT(*) FROM maps WHERE category_hint IS NOT NULL"),
            general.int_of("SELECT COUNT(*) FROM maps WHERE category_hint IS NOT NULL"));
  EXPECT_GT(direct.int_of("SELECT COUNT(*) FROM maps WHERE category_hint IS NOT NULL"), 0);
}

// Sets a file's modification time to `secs` after 1970 and gives the local
// date of that moment, as a version label by the file's date reads.
std::string set_mtime(const fs::path& p, std::time_t secs) {
  struct timeval tv[2] = {{secs, 0}, {secs, 0}};
  EXPECT_EQ(::utimes(p.c_str(), tv), 0);
  std::tm tm{};
  localtime_r(&secs, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

TEST_F(Scan, CurrentVersionFollowsTheFileAndTakesItsLabelOnce) {
  // Labels of new files: the name's version, a date stamp in brackets, else
  // the file's date.
  struct Case {
    std::string name, label, source;
  };
  std::vector<Case> cases = {
      {"Arena v1.3.pugc", "1.3", "filename"},
      {"Arena (upd 12.03.2024).pugc", "12.03.2024", "filename"},
      {"Plain.pugc", "", "file_date"},
  };
  for (auto& c : cases) {
    f.put(c.name, "bytes of " + c.name);
    std::string date = set_mtime(f.ugc() / c.name, 1715000000);
    if (c.label.empty()) c.label = date;
  }
  scan();
  for (const auto& c : cases) {
    std::string where = " FROM map_versions WHERE is_current = 1 AND map_id = " + std::to_string(id_of(c.name));
    EXPECT_EQ(f.text_of("SELECT version_label" + where), c.label) << c.name;
    EXPECT_EQ(f.text_of("SELECT label_source" + where), c.source) << c.name;
  }

  // New content under the same name: the name's label is taken by the version
  // it replaces, so the new one is labelled by its date; the old row stays
  // as a deleted version.
  int64_t id = id_of("Arena v1.3.pugc");
  std::string m = std::to_string(id);
  f.put("Arena v1.3.pugc", "second content");
  std::string date = set_mtime(f.ugc() / "Arena v1.3.pugc", 1716000000);
  scan();
  EXPECT_EQ(f.text_of("SELECT version_label FROM map_versions WHERE is_current = 1 AND map_id = " + m), date);
  EXPECT_EQ(f.text_of("SELECT label_source FROM map_versions WHERE is_current = 1 AND map_id = " + m), "file_date");
  EXPECT_EQ(f.int_of("SELECT COUNT(*) FROM map_versions WHERE is_current = 0 AND stored_filename IS NULL "
                     "AND version_label = '1.3' AND map_id = " + m),
            1);

  // The first content back: its row is current again with its old label.
  f.put("Arena v1.3.pugc", "bytes of Arena v1.3.pugc");
  set_mtime(f.ugc() / "Arena v1.3.pugc", 1717000000);
  scan();
  EXPECT_EQ(f.text_of("SELECT version_label FROM map_versions WHERE is_current = 1 AND map_id = " + m), "1.3");
  EXPECT_EQ(f.int_of("SELECT file_mtime FROM map_versions WHERE is_current = 1 AND map_id = " + m),
            int64_t{1717000000} * 1000);
  EXPECT_EQ(f.text_of("SELECT file_hash FROM maps WHERE id = " + m), hash::sha256_hex("bytes of Arena v1.3.pugc"));

  // Touched only: the same row, its time refreshed.
  set_mtime(f.ugc() / "Arena v1.3.pugc", 1718000000);
  scan();
  EXPECT_EQ(f.int_of("SELECT COUNT(*) FROM map_versions WHERE map_id = " + m), 2);
  EXPECT_EQ(f.int_of("SELECT file_mtime FROM map_versions WHERE is_current = 1 AND map_id = " + m),
            int64_t{1718000000} * 1000);
  EXPECT_EQ(f.int_of("SELECT file_mtime FROM maps WHERE id = " + m), int64_t{1718000000} * 1000);
}

TEST_F(Scan, ArchivedVersionFilesAreClearedOnlyWhenReallyAbsent) {
  int64_t id = f.add_map("Kept.pugc");
  f.exec("INSERT INTO map_versions (map_id, file_hash, version_label, label_source, stored_filename) VALUES (" +
         std::to_string(id) + ", 'h', '1', 'filename', 'Kept [1].pugc')");
  auto stored = [&] { return f.text_of("SELECT stored_filename FROM map_versions"); };
  auto store_again = [&] { f.exec("UPDATE map_versions SET stored_filename = 'Kept [1].pugc'"); };

  f.put("_Archive/Kept [1].pugc");
  scan();
  EXPECT_EQ(stored(), "Kept [1].pugc");

  // An _Archive that exists but cannot be listed says nothing of its files.
  fs::permissions(f.archive(), fs::perms::none);
  std::error_code ec;
  fs::directory_iterator probe(f.archive(), ec);
  if (ec) {  // not when the tests run with every right
    scan();
    EXPECT_EQ(stored(), "Kept [1].pugc");
  }
  fs::permissions(f.archive(), fs::perms::owner_all);

  // Something of that name that is no regular file is no kept version.
  fs::remove(f.archive() / "Kept [1].pugc");
  fs::create_directory(f.archive() / "Kept [1].pugc");
  scan();
  EXPECT_EQ(stored(), std::nullopt);

  fs::remove(f.archive() / "Kept [1].pugc");
  store_again();
  scan();
  EXPECT_EQ(stored(), std::nullopt);

  // No _Archive at all: every stored name is gone, so it no longer blocks a name.
  fs::remove(f.archive());
  store_again();
  scan();
  EXPECT_EQ(stored(), std::nullopt);
}

}  // namespace
}  // namespace vantrel
