// Restoring a backup: the hostile-backup corpus (each file refused with its
// message and nothing changed), the staged folder's content, the catalog
// checks and settings, the placed map files, and failures at each step.
#include <zip.h>

#include <cerrno>
#include <fstream>

#include "backup/backup_format.hpp"
#include "backup/staging.hpp"
#include "backup_fixture.hpp"
#include "db/db.hpp"
#include "library/hash.hpp"
#include "platform/fault_injection.hpp"
#include "support/catalog_fixtures.hpp"
#include "support/raw_zip.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::backup {
namespace {

namespace fs = std::filesystem;
using platform::testing::Op;
using test::RawEntry;
using test::RawZip;

// Each value stands for one pair of user-facing messages, so the tests compare the text a user
// would read and not an error code.
enum class Refusal { NotABackup, TooLarge, Newer, Foreign };

// The German text comes first and the English second, the order in which the results of texts()
// are compared with this pair.
std::pair<std::string, std::string> texts_of(Refusal r) {
  switch (r) {
    case Refusal::NotABackup:
      return {"Das ist keine Vantrel-Sicherung, oder die Datei ist beschädigt.",
              "This is not a Vantrel backup, or the file is damaged."};
    case Refusal::TooLarge:
      return {"Die Sicherung ist zu groß, Vantrel öffnet sie nicht.", "The backup is too large; Vantrel won't open it."};
    case Refusal::Newer:
      return {"Diese Sicherung stammt aus einem neueren Vantrel. Bitte aktualisiere Vantrel, dann klappt das "
              "Wiederherstellen.",
              "This backup comes from a newer Vantrel. Please update Vantrel, then restoring will work."};
    // Foreign leaves the switch and takes the return below it, so the function still ends in a
    // return after the last case.
    case Refusal::Foreign: break;
  }
  return {"Die Sicherung enthält Dateien, die nicht hineingehören. Vantrel öffnet sie zur Sicherheit nicht.",
          "The backup contains files that don't belong there. For safety, Vantrel won't open it."};
}

// The counts keep their defaults because the inspect test edits this text by literal search, for
// example for "maps": 0 and "mapBytes": 0. Setting them here would break those replacements.
// Schema 18 is accepted, 19 counts as newer.
std::string info_text(int32_t schema = 18) {
  BackupInfo info;
  info.created_at = "2026-12-24T10:00:00+01:00";
  info.app_version = "0.6.0";
  info.schema_version = schema;
  return info_pretty(info);
}

// A catalog made by the program's own schema code, with one map; `sql` runs on it after.
std::string catalog_bytes(const std::string& sql = "") {
  // The folder has to outlive the read in the return statement; it goes when the function ends,
  // after the bytes are copied.
  test::TempDir dir;
  auto opened = db::Db::open(dir / "catalog.db");
  EXPECT_TRUE(opened);
  // The program's handle goes before the extra SQL runs and before the file is read. Just
  // catalog.db is read back, so changes still waiting in one of SQLite's side files would be
  // missing from the bytes.
  opened->reset();
  // `sql` is appended to the same script, so it sees the row inserted here. The case "a bad
  // old_filename" refers to that row as map 1.
  test::sql_exec(dir / "catalog.db", "INSERT INTO maps (filename, display_name, status) VALUES ('Arena.pugc', 'Arena', 'installed');" + sql);
  return test::read_file(dir / "catalog.db");
}

// Method 8 is deflate in the ZIP format. stored() leaves the method at the default of RawEntry, so
// its data goes in as it is.
RawEntry deflated(std::string name, std::string data) { return RawEntry{.name = std::move(name), .data = std::move(data), .method = 8}; }
RawEntry stored(std::string name, std::string data) { return RawEntry{.name = std::move(name), .data = std::move(data)}; }

// backup.json and a good catalog, then `more`.
std::string backup_with(std::vector<RawEntry> more = {}, const std::string& catalog = catalog_bytes()) {
  // A call without a catalog builds a new database, since C++ evaluates a default argument at each
  // call. Nothing is checked for duplicates here: passing another catalog.db in `more` gives an
  // archive with two, which the corpus uses.
  RawZip z;
  z.entries.push_back(deflated("backup.json", info_text()));
  z.entries.push_back(deflated("catalog.db", catalog));
  for (auto& e : more) z.entries.push_back(std::move(e));
  return z.bytes();
}

// An archive whose ZIP64 end record claims `count` entries.
std::string claimed_entries(uint64_t count) {
  // Appends the lowest n bytes of v in little-endian order, as ZIP wants its numbers. 100000000 is
  // 0x05F5E100, so with n = 8 it becomes 00 E1 F5 05 and four zero bytes.
  auto put = [](std::string& s, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  std::string out;
  // No entry and no directory come before the ZIP64 end record, so it starts at the first byte;
  // the locator below has to point there.
  const uint64_t record_at = 0;
  out += "PK\x06\x06";
  // The record's size leaves out its signature and this field itself: 2 + 2 + 4 + 4 + 4 * 8 = 44
  // bytes follow.
  put(out, 44, 8);
  // Version made by, then version needed; 45 means 4.5, the ZIP version that brought ZIP64.
  put(out, 45, 2);
  put(out, 45, 2);
  put(out, 0, 4);
  put(out, 0, 4);
  // The count goes in twice, as entries on this disk and as entries in total; the two must agree
  // for a plausible single-disk archive.
  put(out, count, 8);
  put(out, count, 8);
  put(out, 0, 8);
  put(out, 0, 8);
  out += "PK\x06\x07";
  put(out, 0, 4);
  put(out, record_at, 8);
  put(out, 1, 4);
  out += "PK\x05\x06";
  put(out, 0, 4);
  // The all-ones values in the classic end record tell a reader that the real numbers are in the
  // ZIP64 record. Without them the claimed count would not be looked up.
  put(out, 0xFFFF, 2);
  put(out, 0xFFFF, 2);
  put(out, 0xFFFFFFFF, 4);
  put(out, 0xFFFFFFFF, 4);
  put(out, 0, 2);
  return out;
}

// One file of the corpus with the refusal it must get. The limits travel with the case, so a file
// of a few hundred bytes can go over a limit that would otherwise need a huge archive.
struct Hostile {
  std::string name;
  std::string bytes;
  Refusal refusal;
  BackupLimits limits = kLimits;
  bool staged = false;  // refused in the staging pass (S made, then removed)
};

// The fields not set here keep their defaults, so the catalog and backup.json pass and the limit
// under test is the one that refuses. The picture total of 100 lies above the single limit of 64,
// so two pictures can break the total while each is allowed.
BackupLimits tiny_limits() {
  BackupLimits l;
  l.max_picture_bytes = 64;
  l.max_pictures_total = 100;
  l.max_maps_total = 100;
  l.max_ui_bytes = 32;
  return l;
}

// Builds the refused files from a good backup with one thing wrong each, so that a refusal can be
// traced to that one thing. `add` makes cases for the check pass by default; `catalog` further
// down makes those that reach the staging pass.
std::vector<Hostile> corpus() {
  const std::string png = test::png_bytes("p");
  const std::string good = backup_with();
  std::vector<Hostile> out;
  const auto add = [&](std::string name, std::string bytes, Refusal r, BackupLimits l = kLimits, bool staged = false) {
    out.push_back({std::move(name), std::move(bytes), r, l, staged});
  };
  // The container.
  add("not-a-zip.zip", "just some text, renamed", Refusal::NotABackup);
  // The last 22 bytes are the end record. Nine bytes are cut out just before it, so the end record
  // is intact but describes a directory longer than what is left.
  add("truncated-directory.zip", good.substr(0, good.size() - 22 - 9) + good.substr(good.size() - 22),
      Refusal::NotABackup);
  // The file is 56 + 20 + 22 = 98 bytes long, so the refusal has to come from the claimed count
  // and not from reading entries.
  add("entry-count-bomb.zip", claimed_entries(100000000), Refusal::TooLarge);
  {
    RawEntry e = stored("maps/A.pugc", "x");
    // Bit 0 of the ZIP flags marks an entry as encrypted. The data stays plain, so the flag alone
    // must lead to the refusal.
    e.flags = 1;
    add("encrypted.zip", backup_with({e}), Refusal::NotABackup);
  }
  {
    RawEntry e = stored("maps/A.pugc", "/etc/passwd");
    // The upper 16 bits of the external attributes hold the Unix mode, and 0120000 is the type of
    // a symbolic link. The name is a valid map name, so just the mode gives the entry away.
    e.external = 0120777u << 16;
    add("symlink-entry.zip", backup_with({e}), Refusal::Foreign);
  }
  add("folder-entry.zip", backup_with({stored("maps/A.pugc", "a"), stored("maps/", "")}), Refusal::Foreign);
  {
    RawEntry e = stored("maps/A.pugc", "abc");
    // The checksum does not belong to "abc". The case is not marked as staged, so the map's bytes
    // must be read and compared before the staging folder is touched.
    e.crc = 12345;
    add("crc-mismatch.zip", backup_with({e}), Refusal::NotABackup);
  }
  // Names.
  for (const char* n : {"../catalog.db", "/etc/passwd", "data/screenshots/../a.png", "maps/_Archive/sub/A.pugc"})
    add(std::string("zip-slip.zip: ") + n, backup_with({stored(n, png)}), Refusal::Foreign);
  // backup_with already puts in one catalog.db, so this one is the second.
  add("dup-names.zip: catalog.db twice", backup_with({deflated("catalog.db", catalog_bytes())}), Refusal::Foreign);
  add("dup-names.zip: maps/A and maps/a", backup_with({stored("maps/A.pugc", "1"), stored("maps/a.pugc", "2")}),
      Refusal::Foreign);
  // Folding case for ASCII alone would let this pair through.
  add("dup-names.zip: Ä and ä", backup_with({stored("maps/Ä.pugc", "1"), stored("maps/ä.pugc", "2")}),
      Refusal::Foreign);
  for (const char* n : {"notes.txt", "Catalog.db", "abcd", "maps/_archive/A.pugc", "maps/Old/A.pugc",
                        "data/Screenshots/12/a.png", "data/external/x/y.png", "data/screenshots/a.png"})
    add(std::string("foreign-files.zip: ") + n, backup_with({stored(n, png)}), Refusal::Foreign);
  // A reserved Windows device name, a colon, a wrong ending, a name of 196 + 5 = 201 characters,
  // and bytes that are not UTF-8. The length is not a byte limit: the long name in the last test
  // has 255 bytes in 130 characters and gets past this check.
  for (std::string n : {std::string("maps/CON.pugc"), std::string("maps/a:b.pugc"), std::string("maps/A.txt"),
                        "maps/" + std::string(196, 'n') + ".pugc", std::string("maps/\xff\xfe.pugc")})
    add("bad-map-names.zip: " + n.substr(0, 20), backup_with({stored(n, "m")}), Refusal::Foreign);
  // Sizes: the bytes inflated count, not what the headers declare.
  const std::string big(100000, 'z');
  for (const char* n : {"catalog.db", "data/screenshots/1/a.png", "maps/A.pugc"}) {
    // The picture starts with valid PNG bytes, so its content check passes and the size is what
    // gets it refused.
    RawEntry bomb = deflated(n, std::string(n) == "data/screenshots/1/a.png" ? png + big : big);
    // The header claims 10 bytes, below every limit set here, while the data inflates to 100000 or
    // more. A check of the header alone would accept it.
    bomb.declared_size = 10;
    BackupLimits l = tiny_limits();
    l.max_catalog_bytes = 50000;
    // The catalog bomb needs an archive of its own; through backup_with it would be a second
    // catalog.db and be refused as Foreign instead of TooLarge.
    if (std::string(n) == "catalog.db") {
      RawZip z;
      z.entries.push_back(deflated("backup.json", info_text()));
      z.entries.push_back(bomb);
      add("deflate-bomb.zip: catalog", z.bytes(), Refusal::TooLarge, l);
    } else {
      add(std::string("deflate-bomb.zip: ") + n, backup_with({bomb}), Refusal::TooLarge, l);
    }
  }
  // png is 9 bytes, the 8-byte signature and "p", so this is 9 + 56 = 65 bytes, one over the limit
  // of 64.
  add("picture-over-limit.zip", backup_with({stored("data/screenshots/1/a.png", png + std::string(64 - 8, 'x'))}),
      Refusal::TooLarge, tiny_limits());
  // 50 + 51 = 101 bytes, one over the total of 100, with each picture below its own limit of 64.
  add("pictures-total-over.zip",
      backup_with({stored("data/screenshots/1/a.png", png + std::string(50 - 9, 'a')),
                   stored("data/screenshots/1/b.png", png + std::string(51 - 9, 'b'))}),
      Refusal::TooLarge, tiny_limits());
  add("maps-total-over.zip",
      backup_with({stored("maps/a.pugc", std::string(50, 'a')), stored("maps/b.pugc", std::string(51, 'b'))}),
      Refusal::TooLarge, tiny_limits());
  // The name says PNG but the content begins as a GIF, so the bytes have to be looked at, not just
  // the ending.
  add("gif-picture.zip", backup_with({stored("data/screenshots/1/a.png", "GIF89a...")}), Refusal::Foreign);
  // The JSON around the value takes 13 bytes, so the entry has 43 against a limit of 32.
  add("ui-too-big.zip", backup_with({deflated("ui.json", R"({"pugc.a":")" + std::string(30, 'u') + "\"}")}),
      Refusal::TooLarge, tiny_limits());
  add("no-catalog.zip", [] {
    RawZip z;
    z.entries.push_back(deflated("backup.json", info_text()));
    return z.bytes();
  }(), Refusal::NotABackup);
  // The catalog itself is good; the schema number in backup.json is enough to refuse, before
  // anything is staged.
  add("newer-schema.zip", [] {
    RawZip z;
    z.entries.push_back(deflated("backup.json", info_text(19)));
    z.entries.push_back(deflated("catalog.db", catalog_bytes()));
    return z.bytes();
  }(), Refusal::Newer);
  // Catalogs: refused in the staging pass.
  const auto catalog = [&](std::string name, std::string bytes, Refusal r) {
    // The container around these catalogs is good, so the check pass lets them through and the
    // refusal comes once the staging folder exists. `staged` makes the test expect that folder to
    // be gone.
    add("catalog: " + name, backup_with({}, bytes), r, kLimits, true);
  };
  // A SQLite database begins with "SQLite format 3", so this fails at the header.
  catalog("not SQLite", "SQLite format 2, not really", Refusal::NotABackup);
  {
    std::string damaged = catalog_bytes();
    // With SQLite's default page size of 4096 this overwrites the second page and leaves the
    // header intact, so the file still looks like a database until its pages are checked.
    for (std::size_t i = 4096; i < 8192 && i < damaged.size(); ++i) damaged[i] = '\x5a';
    catalog("a damaged page", damaged, Refusal::NotABackup);
  }
  // The trigger's body does nothing, so its mere presence must be enough for the refusal.
  catalog("a trigger", catalog_bytes("CREATE TRIGGER t AFTER INSERT ON maps BEGIN SELECT 1; END;"), Refusal::Foreign);
  catalog("a view", catalog_bytes("CREATE VIEW v AS SELECT 1;"), Refusal::Foreign);
  catalog("no schema_version", catalog_bytes("DROP TABLE schema_version;"), Refusal::NotABackup);
  // backup.json still says 18 here, so the catalog's own version has to be read as well and not
  // taken from the description.
  catalog("version 19", catalog_bytes("INSERT INTO schema_version (version) VALUES (19);"), Refusal::Newer);
  // The version is right but the table is not: the number alone must not be believed, the columns
  // are checked too.
  catalog("version 18 with a column missing", catalog_bytes("ALTER TABLE maps DROP COLUMN notes;"),
          Refusal::NotABackup);
  // With foreign keys on, SQLite deletes a table's rows before it drops the table, and rows that
  // refer to them could stop that.
  catalog("version 18 without map_versions", catalog_bytes("PRAGMA foreign_keys = OFF; DROP TABLE map_versions;"),
          Refusal::NotABackup);
  catalog("no screenshots", catalog_bytes("DROP TABLE screenshots;"), Refusal::NotABackup);
  catalog("a bad maps.filename", catalog_bytes("UPDATE maps SET filename = 'a\\b.pugc';"), Refusal::Foreign);
  catalog("a bad old_filename",
          catalog_bytes("INSERT INTO map_filename_history (map_id, old_filename, new_filename, source) VALUES (1, "
                        "'..', 'Arena.pugc', 'external');"),
          Refusal::Foreign);
  // This case breaks the length and the next one the characters, so neither check can stand in for
  // the other.
  catalog("a prefix of nine digits", catalog_bytes("UPDATE maps SET pubg_prefix = '123456789';"), Refusal::Foreign);
  catalog("a prefix 1a", catalog_bytes("UPDATE maps SET pubg_prefix = '1a';"), Refusal::Foreign);
  return out;
}

// gtest builds a new fixture object for each test, so `scope` begins and ends with the test that
// injects failures.
class Restore : public test::BackupTest {
 protected:
  platform::testing::FailureScope scope;
};

// Each case starts with a planted ASIDE in the staging folder. A refusal in the check pass must
// leave that file as it was, one in the staging pass must leave no folder at all. In both, the
// live catalog stays equal byte for byte and the UGC folder keeps its one map.
TEST_F(Restore, TheHostileCorpusIsRefusedAndNothingChanges) {
  lib.add_map("Mine.pugc");
  lib.put("Mine.pugc", "my own map");
  const std::string live = test::read_file(data() / "catalog.db");
  for (const auto& h : corpus()) {
    const fs::path file = lib.root() / "hostile.zip";
    test::write_file(file, h.bytes);
    // An earlier S stays as it was after a check-pass refusal.
    test::write_file(staging() / "ASIDE", "earlier");
    const auto got = texts([&] { return restore(file, std::nullopt, h.limits); });
    EXPECT_EQ(got, texts_of(h.refusal)) << h.name;
    if (h.staged) EXPECT_FALSE(fs::exists(staging())) << h.name;
    else EXPECT_EQ(test::read_file(staging() / "ASIDE"), "earlier") << h.name;
    // Clears the planted file of a check-pass case, so the next case does not start with remains
    // of this one.
    fs::remove_all(staging());
    EXPECT_EQ(test::read_file(data() / "catalog.db"), live) << h.name;
    EXPECT_EQ(lib.names_in(lib.ugc()), std::vector<std::string>{"Mine.pugc"}) << h.name;
    EXPECT_FALSE(fs::exists(lib.ugc() / "_Archive")) << h.name;
  }
}

// Covers open_backup and read_info without a restore: first the description in backup.json, then
// the limits on file size and entry count at and just past their edge.
TEST_F(Restore, InspectGivesTheReadersRefusalsAndTheDescription) {
  const auto inspect = [&](const std::string& bytes) {
    const fs::path file = lib.root() / "inspect.zip";
    test::write_file(file, bytes);
    // The returned callable owns its path, as it runs after this lambda has returned. All calls
    // share one inspect.zip, so a callable must be used before the next inspect overwrites the
    // file.
    return [file] {
      auto a = open_backup(file, kLimits);
      if (!a) return Result<BackupInfo>(a.error());
      return read_info(*a, kLimits.max_info_bytes);
    };
  };
  const auto with_info = [](std::string text) {
    RawZip z;
    z.entries.push_back(deflated("backup.json", std::move(text)));
    return z.bytes();
  };
  std::string pad_to = info_text();
  const auto padded = [&](std::size_t size) {
    std::string t = info_text();
    // The spaces go in before the final line break and brace, where JSON ignores them, so just the
    // size changes. `size` must not be below the length of the text, or the unsigned subtraction
    // wraps around.
    t.insert(t.size() - 2, std::string(size - t.size(), ' '));
    return t;
  };
  const auto replaced = [](std::string from, std::string to) {
    std::string t = info_text();
    // Replaces the first match. If `from` is not in the text, find gives npos and replace throws,
    // so a changed layout of backup.json shows up as a failure and not as an unedited case.
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  // No refusal means the description must be readable. Numbers have to be JSON integers (1.0 and
  // "1" fail), a missing key fails, an extra one is ignored. The last case passes although a
  // restore refuses such a file: inspecting judges the description, not the other entries.
  const struct {
    const char* what;
    std::string bytes;
    std::optional<Refusal> refusal;
  } cases[] = {
      {"65,536 bytes", with_info(padded(65536)), std::nullopt},
      {"65,537 bytes", with_info(padded(65537)), Refusal::TooLarge},
      {"format in another case", with_info(replaced("vantrel-backup", "Vantrel-Backup")), Refusal::NotABackup},
      {"formatVersion 0", with_info(replaced("\"formatVersion\": 1", "\"formatVersion\": 0")), Refusal::NotABackup},
      {"formatVersion -1", with_info(replaced("\"formatVersion\": 1", "\"formatVersion\": -1")), Refusal::NotABackup},
      {"formatVersion 1.0", with_info(replaced("\"formatVersion\": 1", "\"formatVersion\": 1.0")), Refusal::NotABackup},
      {"formatVersion \"1\"", with_info(replaced("\"formatVersion\": 1", "\"formatVersion\": \"1\"")),
       Refusal::NotABackup},
      {"formatVersion 2", with_info(replaced("\"formatVersion\": 1", "\"formatVersion\": 2")), Refusal::Newer},
      {"schemaVersion 19", with_info(info_text(19)), Refusal::Newer},
      {"schemaVersion 18", with_info(info_text(18)), std::nullopt},
      {"schemaVersion -3", with_info(info_text(-3)), std::nullopt},
      {"no mapBytes", with_info(replaced(",\n  \"mapBytes\": 0", "")), Refusal::NotABackup},
      {"an extra key", with_info(replaced("\n}", ",\n  \"comment\": \"hi\"\n}")), std::nullopt},
      {"a float maps", with_info(replaced("\"maps\": 0", "\"maps\": 1.5")), Refusal::NotABackup},
      {"deep nesting", with_info(replaced("\n}", ",\n  \"x\": " + std::string(1000, '[') + std::string(1000, ']') + "\n}")),
       Refusal::NotABackup},
      {"a claimed 10^8 entries", claimed_entries(100000000), Refusal::TooLarge},
      {"a collection file", test::collection_zip(R"({"format":"vantrel-collection"})"), Refusal::NotABackup},
      {"a text file", "hello, this is text", Refusal::NotABackup},
      {"foreign pictures inspect all the same", backup_with({test::RawEntry{.name = "data/x.gif", .data = "GIF"}}),
       std::nullopt},
  };
  for (const auto& c : cases) {
    auto call = inspect(c.bytes);
    if (!c.refusal) {
      auto info = call();
      ASSERT_TRUE(info) << c.what << ": " << info.error().text();
      EXPECT_EQ(info->app_version, "0.6.0") << c.what;
      continue;
    }
    EXPECT_EQ(texts(call), texts_of(*c.refusal)) << c.what;
  }
  EXPECT_EQ(texts([&] { return open_backup(lib.root() / "missing.zip", kLimits); }), texts_of(Refusal::NotABackup));
  // The file's size is read before the archive: its limit allows an equal size.
  BackupLimits size;
  // inspect.zip still holds the bytes of the last case, which opens well, so the size limit alone
  // decides between the next two checks.
  size.max_archive_bytes = fs::file_size(lib.root() / "inspect.zip");
  EXPECT_TRUE(open_backup(lib.root() / "inspect.zip", size));
  size.max_archive_bytes -= 1;
  EXPECT_EQ(texts([&] { return open_backup(lib.root() / "inspect.zip", size); }), texts_of(Refusal::TooLarge));
  BackupLimits two;
  two.max_entries = 2;
  // The comma expression writes the file first and then yields its path. The archive has exactly
  // two entries, backup.json and catalog.db.
  EXPECT_TRUE(open_backup((test::write_file(lib.root() / "two.zip", backup_with()), lib.root() / "two.zip"), two));
  two.max_entries = 1;
  EXPECT_EQ(texts([&] { return open_backup(lib.root() / "two.zip", two); }), texts_of(Refusal::TooLarge));
}

TEST_F(Restore, TheStagedFolderOfAGoodBackup) {
  const int64_t a = lib.add_map("Arena.pugc");
  lib.put("Arena.pugc", "arena");
  test::write_file(data() / "screenshots/12/a.png", test::png_bytes("a"));
  test::write_file(lib.root() / "elsewhere/e.png", test::png_bytes("e"));
  const std::string id = std::to_string(a);
  // Three rows for three fates: a picture inside the data folder keeps its relative path, one from
  // elsewhere moves under external/, and one whose file is missing loses its row.
  lib.exec("INSERT INTO screenshots (map_id, path) VALUES (" + id + ", '" + (data() / "screenshots/12/a.png").string() +
           "'), (" + id + ", '" + (lib.root() / "elsewhere/e.png").string() + "'), (" + id + ", '/gone/x.png')");
  lib.exec("UPDATE maps SET thumbnail_path = '/gone/thumb.png'");
  // These keys all get the value 'x', so one query further down can show that none of them came
  // through.
  for (const char* key : {"inbox.folder", "steam.folder", "cleanup.last", "cleanup.pending_pass",
                          "versions.hand_merges", "cleanup.pass_previous", "maps.pending_move",
                          "versions.pending_activation"})
    lib.exec(std::string("INSERT OR REPLACE INTO settings (key, value) VALUES ('") + key + "', 'x')");
  lib.exec("INSERT OR REPLACE INTO settings (key, value) VALUES ('cleanup.distinct', '[[1,2]]')");
  const fs::path file = lib.root() / "b.zip";
  ASSERT_TRUE(create(file, true, R"({"pugc.a":"backup"})"));

  auto r = restore(file, R"({"pugc.a":"before","x":"y"})");
  ASSERT_TRUE(r) << r.error().debug();
  // Three screenshot rows, but two files that exist. The map counts as present and not as placed,
  // since the UGC folder still holds the same content.
  EXPECT_EQ(r->images, 2u);
  EXPECT_EQ(r->maps_present, 1u);
  EXPECT_EQ(r->maps_placed, 0u);
  EXPECT_EQ(r->aside_name, "Before-Restore-2026-12-25");
  EXPECT_EQ(test::read_file(staging() / "ASIDE"), "Before-Restore-2026-12-25");
  // READY is empty; its existence is the signal, so nothing needs to be read from it.
  EXPECT_EQ(test::read_file(staging() / "READY"), "");
  EXPECT_EQ(test::read_file(staging() / "restored-ui.json"), R"({"pugc.a":"backup"})");
  // The key "x" passed in above is gone; "pugc.a" stays.
  EXPECT_EQ(test::read_file(staging() / "previous-ui.json"), R"({"pugc.a":"before"})");
  EXPECT_EQ(test::read_file(staging() / "screenshots/12/a.png"), test::png_bytes("a"));
  // The staged catalog already names its pictures under data(), not under the staging folder where
  // they lie now, because they are meant for the place they are moved to at the next start.
  const fs::path catalog = staging() / "catalog.db";
  const std::string ext = "external/" + hash::sha256_hex(test::png_bytes("e")) + ".png";
  EXPECT_EQ(test::read_file(staging() / ext), test::png_bytes("e"));
  // Paths joined under the data folder, rows of missing pictures gone, the
  // thumbnail cleared, the settings of the old computer and moment gone.
  EXPECT_EQ(test::sql_rows(catalog, "SELECT path FROM screenshots ORDER BY id"),
            (std::vector<std::string>{(data() / "screenshots/12/a.png").string(), (data() / ext).string()}));
  EXPECT_EQ(test::sql_rows(catalog, "SELECT IFNULL(thumbnail_path, '-') FROM maps"), std::vector<std::string>{"-"});
  EXPECT_EQ(test::sql_rows(catalog, "SELECT key FROM settings WHERE value = 'x'"), std::vector<std::string>{});
  EXPECT_EQ(test::sql_text(catalog, "SELECT value FROM settings WHERE key = 'cleanup.distinct'"), "[[1,2]]");
  EXPECT_FALSE(fs::exists(staging() / "catalog.db.lock"));
  // The live side is untouched.
  EXPECT_EQ(lib.int_of("SELECT COUNT(*) FROM screenshots"), 3);

  // A damaged distinct list goes; the rest restores.
  lib.exec("UPDATE settings SET value = '[[1,2,3]]' WHERE key = 'cleanup.distinct'");
  // The list travels inside the catalog, so the changed row needs a new backup. An entry of three
  // numbers is not a pair like [1,2], and the restore must still succeed without the list.
  ASSERT_TRUE(create(file, false));
  ASSERT_TRUE(restore(file));
  EXPECT_EQ(test::sql_text(catalog, "SELECT value FROM settings WHERE key = 'cleanup.distinct'"), std::nullopt);
}

TEST_F(Restore, OtherEdgeCases) {
  // Restores a backup with the given ui.json entry and `arg` as the current settings, and returns
  // what was staged of each: first the restored, then the previous one. A file that was not
  // written gives nullopt, which differs from an empty file.
  const auto ui_case = [&](std::optional<std::string> entry, std::optional<std::string> arg) {
    std::vector<RawEntry> more;
    if (entry) more.push_back(deflated("ui.json", *entry));
    const fs::path file = lib.root() / "ui.zip";
    test::write_file(file, backup_with(more));
    auto r = restore(file, arg);
    EXPECT_TRUE(r) << (r ? "" : r.error().debug());
    const auto read = [&](const char* name) -> std::optional<std::string> {
      if (!fs::exists(staging() / name)) return std::nullopt;
      return test::read_file(staging() / name);
    };
    return std::pair{read("restored-ui.json"), read("previous-ui.json")};
  };
  using Ui = std::pair<std::optional<std::string>, std::optional<std::string>>;
  // Unreadable settings, be it bad UTF-8 or broken JSON, are left out and do not stop the restore.
  // Valid JSON that is not an object is staged as an empty object.
  EXPECT_EQ(ui_case(std::string("{\"pugc.a\":\"\xff\"}"), std::nullopt), Ui(std::nullopt, std::nullopt));
  EXPECT_EQ(ui_case(std::string("{pugc"), std::string("not json")), Ui(std::nullopt, std::nullopt));
  EXPECT_EQ(ui_case(std::string("[1]"), std::string("[]")), Ui("{}", "{}"));

  // The aside name counts on past names taken in the data folder.
  fs::create_directories(data() / "Before-Restore-2026-12-25");
  // The second taken name is a plain file: any entry blocks a name, not just a folder. With the
  // bare name and (2) in use, (3) comes next.
  test::write_file(data() / "Before-Restore-2026-12-25 (2)", "");
  EXPECT_EQ(aside_name(data(), test::christmas_noon()), "Before-Restore-2026-12-25 (3)");
  set_lang(Lang::De);
  // The German name has another beginning, so the English entries do not count and no number is
  // added.
  EXPECT_EQ(aside_name(data(), test::christmas_noon()), "Vor-Wiederherstellung-2026-12-25");

  // A backup without map entries leaves the UGC folder alone; an earlier
  // ready S is replaced whole.
  set_lang(Lang::En);
  test::write_file(staging() / "leftover", "");
  const fs::path file = lib.root() / "plain.zip";
  test::write_file(file, backup_with());
  auto r = restore(file);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->maps_placed + r->maps_present, 0u);
  EXPECT_TRUE(r->maps_renamed.empty());
  EXPECT_FALSE(fs::exists(staging() / "leftover"));
  EXPECT_EQ(lib.names_in(lib.ugc()), std::vector<std::string>{});
}

TEST_F(Restore, PlacingMapFiles) {
  lib.put("Arena.pugc", "mine");
  lib.put("_Trash/Old.pugc", "in the trash");
  lib.put("_Archive/Arena [restored].pugc", "taken 1");
  lib.put("_Archive/Arena [restored] (2).pugc", "taken 2");
  const fs::path file = lib.root() / "maps.zip";
  // "Arena" meets a different file of that name and goes to _Archive; both free-name attempts
  // there are taken, so it becomes (3). "Other name" already exists by content in _Trash. S is
  // placed, and Twin has the same bytes as S, so it counts as present. That gives 1 placed, 2
  // present and 1 renamed, with the renamed file not counted as placed.
  test::write_file(file, backup_with({stored("maps/Arena.pugc", "theirs"), stored("maps/Other name.pugc", "in the trash"),
                                      stored("maps/_Standby/S.pugc", "standby"), stored("maps/Twin.pugc", "standby")}));
  auto r = restore(file);
  ASSERT_TRUE(r) << r.error().debug();
  EXPECT_EQ(r->maps_placed, 1u);
  EXPECT_EQ(r->maps_present, 2u);
  EXPECT_EQ(r->maps_renamed, std::vector<std::string>{"Arena [restored] (3).pugc"});
  EXPECT_EQ(test::read_file(lib.ugc() / "Arena.pugc"), "mine");
  EXPECT_EQ(test::read_file(lib.ugc() / "_Archive/Arena [restored] (3).pugc"), "theirs");
  EXPECT_EQ(test::read_file(lib.ugc() / "_Standby/S.pugc"), "standby");
  EXPECT_FALSE(fs::exists(lib.ugc() / "Twin.pugc"));
  for (const auto& dir : {lib.ugc(), lib.ugc() / "_Archive", lib.ugc() / "_Standby"})
    for (const auto& n : test::file_names_in(dir)) EXPECT_FALSE(n.ends_with(".part")) << n;

  set_lang(Lang::De);
  test::write_file(file, backup_with({stored("maps/Arena.pugc", "third")}));
  r = restore(file);
  ASSERT_TRUE(r) << r.error().debug();
  // The German suffix is not in use yet, so the name needs no number although three English ones
  // exist.
  EXPECT_EQ(r->maps_renamed, std::vector<std::string>{"Arena [wiederhergestellt].pugc"});
}

TEST_F(Restore, AFailureAtEachStagingStepLeavesNothingBehind) {
  // Fsyncs in order: the catalog, each picture, ASIDE, the folders of S
  // (deepest first), each map file, READY.
  const fs::path file = lib.root() / "f.zip";
  test::write_file(file, backup_with({stored("data/screenshots/1/a.png", test::png_bytes("a"))}));
  for (int skip : {1, 2}) {  // the picture, then ASIDE
    // `skip` calls go through before the failure: 1 passes the catalog and hits the picture, 2
    // passes the picture too and hits ASIDE.
    platform::testing::fail_next(Op::Fsync, EIO, skip);
    auto r = restore(file);
    ASSERT_FALSE(r) << skip;
    EXPECT_EQ(r.error().os_code(), EIO) << r.error().debug();
    EXPECT_FALSE(fs::exists(staging())) << skip;
  }
  std::vector<RawEntry> maps;
  for (int i = 1; i <= 5; ++i) maps.push_back(stored("maps/m" + std::to_string(i) + ".pugc", "map " + std::to_string(i)));
  test::write_file(file, backup_with(maps));
  // Seven fsyncs succeed and the eighth, for the fifth map file, fails. Four maps are in place by
  // then and have to be taken back.
  platform::testing::fail_next(Op::Fsync, ENOSPC, 1 + 1 + 1 + 4);  // catalog, ASIDE, S, four maps
  auto r = restore(file);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().os_code(), ENOSPC) << r.error().debug();
  EXPECT_FALSE(fs::exists(staging()));
  EXPECT_EQ(lib.names_in(lib.ugc()), std::vector<std::string>{});
  EXPECT_EQ(test::file_names_in(lib.ugc()), std::vector<std::string>{});

  // READY itself, then the folders that hold it: S stays without READY.
  for (int skip : {8, 9, 10}) {
    // In the first round 1 + 1 + 1 + 5 = 8 calls pass, which brings the failure to READY.
    platform::testing::fail_next(Op::Fsync, EIO, skip);
    r = restore(file);
    ASSERT_FALSE(r) << skip;
    EXPECT_TRUE(fs::exists(staging() / "ASIDE")) << skip;
    EXPECT_FALSE(fs::exists(staging() / "READY")) << skip;
    // Unlike after a failure among the map files, the five placed maps stay here.
    EXPECT_EQ(lib.names_in(lib.ugc()).size(), 5u) << skip;
  }
}

TEST_F(Restore, LimitsExactlyMetAreAccepted) {
  const std::string png = test::png_bytes("p");
  // The counterpart to the cases one over the limit: 9 + 55 = 64 for a picture, 50 + 50 = 100 for
  // both totals, 13 + 19 = 32 for ui.json. Maps in _Trash count towards the total as well.
  const struct {
    const char* what;
    std::vector<RawEntry> entries;
  } cases[] = {
      {"a picture of exactly its limit", {stored("data/screenshots/1/a.png", png + std::string(64 - 9, 'x'))}},
      {"pictures of exactly their total",
       {stored("data/screenshots/1/a.png", png + std::string(50 - 9, 'a')),
        stored("data/screenshots/1/b.png", png + std::string(50 - 9, 'b'))}},
      {"map files of exactly their total",
       {stored("maps/a.pugc", std::string(50, 'a')), stored("maps/_Trash/b.pugc", std::string(50, 'b'))}},
      {"a ui.json of exactly its limit", {deflated("ui.json", R"({"pugc.a":")" + std::string(32 - 13, 'u') + "\"}")}},
  };
  for (const auto& c : cases) {
    const fs::path file = lib.root() / "exact.zip";
    test::write_file(file, backup_with(c.entries));
    auto r = restore(file, std::nullopt, tiny_limits());
    EXPECT_TRUE(r) << c.what << ": " << (r ? "" : r.error().text());
  }
}

TEST_F(Restore, AMapNameTooLongForTheFileSystemFailsAndTheFilesPlacedGo) {
  // 250 bytes in 125 characters and ".pugc": a safe name whose temporary
  // name is too long.
  std::string name;
  // Each round adds one "ä", two bytes in UTF-8. With the ending the name has 255 bytes, the usual
  // limit of a Linux file system, so any addition for a temporary name goes over it.
  for (int i = 0; i < 125; ++i) name += "\xc3\xa4";
  name += ".pugc";
  const fs::path file = lib.root() / "long.zip";
  // The short name comes first, so there is a placed file to take back when the second one fails.
  test::write_file(file, backup_with({stored("maps/a.pugc", "first"), stored("maps/" + name, "long")}));
  auto r = restore(file);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().os_code(), ENAMETOOLONG) << r.error().debug();
  EXPECT_EQ(test::file_names_in(lib.ugc()), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(staging()));
}

}  // namespace
}  // namespace vantrel::backup
