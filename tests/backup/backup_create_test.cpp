// Writing a backup: the archive's layout, the portable picture paths, the
// limits the restore will hold it to, the preview, and the earlier backup
// at the destination surviving every failure.
#include <sys/stat.h>
#include <zip.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "backup/backup_format.hpp"
#include "backup_fixture.hpp"
#include "core/folders.hpp"
#include "library/hash.hpp"
#include "platform/fault_injection.hpp"
#include "support/catalog_fixtures.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::backup {
namespace {

namespace fs = std::filesystem;
using platform::testing::Op;

// What the tests compare for one archive entry, read back with libzip directly and not with the
// backup's own reader.
struct ZipEntry {
  std::string name;
  uint16_t method;
  time_t mtime;
  uint32_t mode;  // upper half of the external attributes
  std::string bytes;
};

// Entries come back in archive order, so comparing the names also checks the order of writing. A
// file that can't be opened records a failure and gives an empty list, which lets the caller's
// comparison fail without a crash.
std::vector<ZipEntry> read_zip(const fs::path& file) {
  int err = 0;
  zip_t* za = zip_open(file.c_str(), ZIP_RDONLY, &err);
  EXPECT_NE(za, nullptr) << file;
  std::vector<ZipEntry> out;
  if (!za) return out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(za, i, 0, &st);
    zip_uint8_t os = 0;
    zip_uint32_t attr = 0;
    zip_file_get_external_attributes(za, i, 0, &os, &attr);
    std::string bytes(st.size, '\0');
    zip_file_t* f = zip_fopen_index(za, i, 0);
    zip_fread(f, bytes.data(), bytes.size());
    zip_fclose(f);
    // For an entry made on Unix the upper 16 bits hold the file mode: 0x81A40000 becomes 0x81A4,
    // which is 0100644, a regular file with rw-r--r--. The name belongs to the archive handle and
    // is copied into the entry before the handle goes.
    out.push_back({st.name, st.comp_method, st.mtime, attr >> 16, bytes});
  }
  // Closes the archive without writing anything back.
  zip_discard(za);
  return out;
}

// Midnight on 1 January 1980, the earliest time a ZIP entry's DOS time stamp can hold. tm_year
// counts from 1900, so 80 is 1980, and the month stays 0 for January. The time is local because
// DOS stamps carry no zone and libzip reads them as local time too.
time_t dos_epoch() {
  std::tm t{};
  t.tm_year = 80;
  t.tm_mday = 1;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

class BackupCreate : public test::BackupTest {
 protected:
  // The tests compare the written date as text, and the fixed "now" is noon in local time. Only
  // with UTC does it come out as 12:00:00+00:00 on every machine; tzset() makes the C library take
  // up the changed variable.
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  void TearDown() override {
    ::unsetenv("TZ");
    ::tzset();
    // This override replaces the base version, which sets the language back to English, so it has
    // to be called here.
    BackupTest::TearDown();
  }
  // A screenshot row of map `map` at `path`.
  void shot(int64_t map, const fs::path& path) {
    // The row goes straight into the catalog with no look at the file, which lets a test name a
    // picture that doesn't exist.
    lib.exec("INSERT INTO screenshots (map_id, path) VALUES (" + std::to_string(map) + ", '" + path.string() + "')");
  }
  // GoogleTest builds a new fixture object for each test, so each test arms its failures within a
  // scope of its own.
  platform::testing::FailureScope scope;
};

TEST_F(BackupCreate, TheArchiveOfASmallLibrary) {
  // Catalog rows and files are set up separately. Two rows (A and B) and four map files give
  // "maps": 2 beside "mapFiles": 4 below; B.pugc has a row but no file.
  const int64_t a = lib.add_map("A.pugc");
  lib.add_playlist("Top", {a});
  lib.put("A.pugc", "map A");
  lib.put("c.pugc", "map c");
  lib.put("_Archive/b.pugc", "map b");
  lib.put("_Trash/t.pugc", "map t");
  fs::create_directories(lib.ugc() / "x.pugc");  // a folder is no map file
  const std::string png = test::png_bytes("shot"), thumb = test::png_bytes("thumb");
  // Begins with the JPEG signature; the text after it is arbitrary.
  const std::string jpeg = "\xFF\xD8\xFF" + std::string("outside");
  test::write_file(data() / "screenshots/12/a.png", png);
  test::write_file(data() / "thumbnails/a.png", thumb);
  test::write_file(lib.root() / "pics/e.jpg", jpeg);
  test::write_file(lib.root() / "pics/same.jpg", jpeg);
  const int64_t b = lib.add_map("B.pugc");
  shot(a, data() / "screenshots/12/a.png");
  shot(b, data() / "screenshots/12/a.png");  // two rows, one entry
  shot(a, lib.root() / "pics/e.jpg");
  shot(b, lib.root() / "pics/same.jpg");  // identical bytes elsewhere: one entry
  shot(a, lib.root() / "pics/same.jpg");  // ... which map a holds already: the row keeps its path
  shot(a, lib.root() / "pics/gone.png");  // missing: left out, value kept
  // The thumbnail lies inside the data folder, but "thumbnails" is not among the folders the
  // format accepts for pictures, so it is expected under "external" like a picture from elsewhere.
  lib.exec("UPDATE maps SET thumbnail_path = '" + (data() / "thumbnails/a.png").string() + "' WHERE id = " +
           std::to_string(a));

  const fs::path dest = lib.root() / "out/Sicherung.zip";
  fs::create_directories(dest.parent_path());
  auto info = create(dest, true, R"({"pugc.a":"1","other":"x"})");
  ASSERT_TRUE(info) << info.error().debug();

  // External pictures are named by the SHA-256 of their bytes and keep their extension. That is
  // how e.jpg and same.jpg, equal in content, end up as a single entry.
  const std::string ext_thumb = "data/external/" + hash::sha256_hex(thumb) + ".png";
  const std::string ext_jpeg = "data/external/" + hash::sha256_hex(jpeg) + ".jpg";
  auto entries = read_zip(dest);
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  // The description, the catalog and the snapshot come first, then pictures, then map files. The
  // map files are in byte order of their names: "_" (0x5F) sorts after "A" (0x41) and before "c"
  // (0x63), which puts the subfolders in the middle.
  EXPECT_EQ(names, (std::vector<std::string>{"backup.json", "catalog.db", "ui.json", "data/screenshots/12/a.png",
                                              ext_jpeg, ext_thumb, "maps/A.pugc", "maps/_Archive/b.pugc",
                                              "maps/_Trash/t.pugc", "maps/c.pugc"}));
  // The first three entries are compressed, pictures and map files are stored as they are. Fixed
  // times and modes keep the source files' own dates and permissions out of the archive.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].method, i < 3 ? ZIP_CM_DEFLATE : ZIP_CM_STORE) << entries[i].name;
    EXPECT_EQ(entries[i].mtime, dos_epoch()) << entries[i].name;
    EXPECT_EQ(entries[i].mode, 0100644u) << entries[i].name;
  }
  // Three images: the screenshot, the JPEG and the thumbnail. The 20 map bytes are four files of
  // five bytes each.
  EXPECT_EQ(entries[0].bytes,
            "{\n  \"format\": \"vantrel-backup\",\n  \"formatVersion\": 1,\n  \"createdAt\": "
            "\"2026-12-25T12:00:00+00:00\",\n  \"appVersion\": \"0.6.0\",\n  \"schemaVersion\": 18,\n  \"maps\": 2,\n  "
            "\"playlists\": " +
                std::to_string(*lib.int_of("SELECT COUNT(*) FROM playlists")) +
                ",\n  \"images\": 3,\n  \"mapFiles\": 4,\n  \"mapBytes\": 20\n}");
  // The key "other" was given too and is left out of the archive.
  EXPECT_EQ(entries[2].bytes, R"({"pugc.a":"1"})");
  EXPECT_EQ(entries[3].bytes, png);
  EXPECT_EQ(entries[6].bytes, "map A");

  // The copy's values; the live catalog keeps its own.
  const fs::path copy = lib.root() / "copy.db";
  // SQLite opens files, so the catalog entry is written out before it can be queried.
  test::write_file(copy, entries[1].bytes);
  // In the order of the six inserts. "@" before an entry name marks a path inside the archive. Row
  // five would give map a the JPEG that row three already gives it, so it keeps its absolute path,
  // as does row six, whose file is missing.
  EXPECT_EQ(test::sql_rows(copy, "SELECT path FROM screenshots ORDER BY id"),
            (std::vector<std::string>{"@data/screenshots/12/a.png", "@data/screenshots/12/a.png",
                                      "@" + ext_jpeg, "@" + ext_jpeg, (lib.root() / "pics/same.jpg").string(),
                                      (lib.root() / "pics/gone.png").string()}));
  EXPECT_EQ(test::sql_text(copy, "SELECT thumbnail_path FROM maps WHERE id = " + std::to_string(a)), "@" + ext_thumb);
  // The paths are rewritten in the archive's copy only.
  EXPECT_EQ(lib.text_of("SELECT path FROM screenshots ORDER BY id LIMIT 1"),
            (data() / "screenshots/12/a.png").string());
  EXPECT_FALSE(fs::exists(dest.string() + ".part"));

  // The restore accepts what was written.
  auto restored = restore(dest);
  ASSERT_TRUE(restored) << restored.error().debug();
  EXPECT_EQ(restored->images, 3u);
}

// ".zip" is added unless the file name already ends in it in whatever letter case. A name that is
// nothing but ".zip" counts as having no extension, and a dot in a folder's name plays no part.
TEST_F(BackupCreate, Destinations) {
  const struct {
    const char* given;
    const char* dest;
  } cases[] = {{"/x/Sicherung", "/x/Sicherung.zip"}, {"/x/a.tar", "/x/a.tar.zip"}, {"/x/a.ZIP", "/x/a.ZIP"},
               {"/x/.zip", "/x/.zip.zip"},           {"/x.zip/a", "/x.zip/a.zip"}};
  for (const auto& c : cases) EXPECT_EQ(backup_destination(c.given), fs::path(c.dest)) << c.given;
  EXPECT_EQ(backup_part_path("/x/a.zip"), fs::path("/x/a.zip.part"));
}

// Sparse map files: sizes without the bytes on the disk.
void sparse(const fs::path& p, uint64_t size) {
  // resize_file needs an existing file, so an empty one is made first. Opening it also cuts an
  // earlier file to nothing, which is why a test may call this again for the same path with
  // another size.
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary).close();
  fs::resize_file(p, size);
}

TEST_F(BackupCreate, MapFilesUpToTheirLimit) {
  sparse(lib.ugc() / "a.pugc", 1ull << 30);
  sparse(lib.ugc() / "_Standby/b.pugc", 1ull << 30);
  const fs::path dest = lib.root() / "b.zip";
  // Exactly 2 GiB pass the check (the tiny entry limit then stops the
  // writing before a byte is written); one more byte is the map error.
  BackupLimits few;
  // One too few: backup.json, catalog.db and two map files make four entries.
  few.max_entries = 3;
  auto at_limit = texts([&] { return create(dest, true, std::nullopt, few); });
  EXPECT_NE(at_limit.second.find("couldn't be restored"), std::string::npos) << at_limit.second;
  // 1 GiB and 1 GiB + 1 byte, so the sum is one byte over 2 GiB.
  sparse(lib.ugc() / "_Standby/b.pugc", (1ull << 30) + 1);
  using Texts = std::pair<std::string, std::string>;
  EXPECT_EQ(texts([&] { return create(dest, true); }),
            Texts(
                "Die Map-Dateien sind zusammen größer als 2 GB. Sichere ohne Map-Dateien oder räume vorher auf.",
                "The map files add up to more than 2 GB. Back up without map files or clean up first."));
  // Without map files their size is no obstacle.
  auto without = create(dest, false);
  ASSERT_TRUE(without) << without.error().debug();
  EXPECT_EQ(without->map_files, 0u);
  EXPECT_EQ(without->map_bytes, 0u);
  EXPECT_FALSE(fs::exists(dest.string() + ".part"));
}

TEST_F(BackupCreate, WhatTheRestoreWouldRefuseIsNotWritten) {
  const int64_t a = lib.add_map("A.pugc");
  const fs::path dest = lib.root() / "b.zip";
  BackupLimits tiny;
  // png_bytes() puts eight bytes before its text: eight letters give 16 bytes, exactly the limit,
  // and nine give 17.
  tiny.max_picture_bytes = 16;
  // The snapshot passed below is 23 bytes long, three over this limit.
  tiny.max_ui_bytes = 20;
  // A picture of exactly the limit goes in, one byte more stays out.
  test::write_file(data() / "screenshots/1/fits.png", test::png_bytes(std::string(8, 'x')));
  test::write_file(data() / "screenshots/1/over.png", test::png_bytes(std::string(9, 'x')));
  shot(a, data() / "screenshots/1/fits.png");
  shot(a, data() / "screenshots/1/over.png");
  // A snapshot over its limit is left out, as an invalid one is.
  auto info = create(dest, false, R"({"pugc.a":"0123456789"})", tiny);
  ASSERT_TRUE(info) << info.error().debug();
  std::vector<std::string> names;
  for (const auto& e : read_zip(dest)) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"backup.json", "catalog.db", "data/screenshots/1/fits.png"}));
  // The restore gets the same small limits, so it would refuse an archive that had gone past one
  // of them.
  ASSERT_TRUE(restore(dest, std::nullopt, tiny));

  // A picture whose name differs from a taken one only in letter case goes
  // under "external", which the restore accepts beside it.
  test::write_file(data() / "screenshots/1/FITS.png", test::png_bytes("upper"));
  shot(a, data() / "screenshots/1/FITS.png");
  ASSERT_TRUE(create(dest, false, std::nullopt, tiny));
  names.clear();
  for (const auto& e : read_zip(dest)) names.push_back(e.name);
  // The catalog hands out "FITS.png" first (byte order), so "fits.png" moves.
  EXPECT_EQ(names, (std::vector<std::string>{"backup.json", "catalog.db", "data/screenshots/1/FITS.png",
                                              "data/external/" +
                                                  hash::sha256_hex(test::png_bytes(std::string(8, 'x'))) + ".png"}));
  ASSERT_TRUE(restore(dest, std::nullopt, tiny));

  // Two map files alike after lower-casing, or a name too long for a safe
  // name, refuse the backup with the file's name.
  lib.put("Arena.pugc");
  lib.put("arena.pugc");
  // The second name in byte order is the one reported: "A" (0x41) comes before "a" (0x61), so
  // Arena.pugc is taken and arena.pugc collides with it.
  EXPECT_EQ(texts([&] { return create(dest, true); }).second,
            "“arena.pugc” can't be backed up: the name is too long, or another map file has the same name apart "
            "from letter case. Please rename the file.");
  // With the collision gone, the long name is the only reason left for a refusal.
  fs::remove(lib.ugc() / "arena.pugc");
  // 197 letters and the five of ".pugc" make 202, over the 200 a safe name may have.
  const std::string long_name = std::string(197, 'L') + ".pugc";
  lib.put(long_name);
  EXPECT_NE(texts([&] { return create(dest, true); }).first.find("lässt sich nicht sichern"), std::string::npos);
}

TEST_F(BackupCreate, EntryCountAndPictureTotal) {
  const int64_t a = lib.add_map("A.pugc");
  test::write_file(data() / "screenshots/1/a.png", test::png_bytes("a"));
  test::write_file(data() / "screenshots/1/b.png", test::png_bytes("bb"));
  shot(a, data() / "screenshots/1/a.png");
  shot(a, data() / "screenshots/1/b.png");
  lib.put("m.pugc");
  const fs::path dest = lib.root() / "b.zip";
  BackupLimits five;
  five.max_entries = 5;  // 2 + 2 pictures + 1 map
  // The snapshot adds ui.json as a sixth entry, one over the limit. Without it, the next call
  // writes exactly five and passes.
  EXPECT_NE(texts([&] { return create(dest, true, "{}", five); }).second.find("at most 5 files"), std::string::npos);
  ASSERT_TRUE(create(dest, true, std::nullopt, five));
  BackupLimits pictures;
  pictures.max_pictures_total = 9 + 10 - 1;  // both pictures: one byte short
  // The limit of 18 bytes appears as "0 GB" because the message gives the figure in whole
  // gigabytes.
  EXPECT_EQ(texts([&] { return create(dest, true, std::nullopt, pictures); }).second,
            "This backup couldn't be restored because it would be too large (images at most 0 GB, database at most "
            "512 MB, at most 20000 files). Clean up images or back up without map files.");
  // Now 19 bytes, exactly the two pictures together, and a total equal to the limit is accepted.
  pictures.max_pictures_total += 1;
  ASSERT_TRUE(create(dest, true, std::nullopt, pictures));
}

TEST_F(BackupCreate, AFailedWriteOrRenameKeepsTheEarlierBackup) {
  lib.put("m.pugc", std::string(100000, 'm'));
  const fs::path dest = lib.root() / "b.zip";
  test::write_file(dest, "last week's backup");
  platform::testing::fail_next(Op::Write, ENOSPC);
  auto full = create(dest, true);
  ASSERT_FALSE(full);
  // The system's error code has to survive up to the caller, not just the fact that writing
  // failed.
  EXPECT_EQ(full.error().os_code(), ENOSPC) << full.error().debug();
  EXPECT_EQ(test::read_file(dest), "last week's backup");
  EXPECT_FALSE(fs::exists(dest.string() + ".part"));

  // By now the new archive has been written in full under its ".part" name. The rename is what
  // replaces the earlier backup, so a failure there leaves that backup untouched.
  platform::testing::fail_next(Op::Rename, EIO);
  auto renamed = create(dest, true);
  ASSERT_FALSE(renamed);
  EXPECT_EQ(test::read_file(dest), "last week's backup");

  ASSERT_TRUE(create(dest, true));  // nothing stays armed
  // backup.json, catalog.db and maps/m.pugc: the old text file has been replaced by a real
  // archive.
  EXPECT_EQ(read_zip(dest).size(), 3u);
}

TEST_F(BackupCreate, APictureChangedBeforeItIsWrittenFailsTheRun) {
  const int64_t a = lib.add_map("A.pugc");
  const fs::path pic = data() / "screenshots/1/a.png";
  test::write_file(pic, test::png_bytes("a"));
  shot(a, pic);
  const fs::path dest = lib.root() / "b.zip";
  // The output file is opened first; the picture is replaced by a GIF of the
  // same size just before libzip reads it.
  platform::testing::before_next(Op::Write, [&] { test::write_file(pic, "GIF89a" + std::string(3, 'x')); });
  // Both contents are nine bytes long (eight and "a", six and "xxx"), so the size gives nothing
  // away. The run has to notice from the content that this is no longer the picture it chose.
  auto r = create(dest);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ErrorKind::Io) << r.error().debug();
  EXPECT_FALSE(fs::exists(dest));
  EXPECT_FALSE(fs::exists(dest.string() + ".part"));
}

TEST_F(BackupCreate, Preview) {
  sparse(lib.ugc() / "a.pugc", 1ull << 30);
  sparse(lib.ugc() / "_Archive/v1.pugc", 1ull << 30);
  lib.put("_Archive/V2.pugc");      // a stored version's name in another case
  lib.put("_Archive/archived.pugc");
  lib.put("_Trash/t.pugc");
  lib.put("_Standby/s.pugc");
  lib.put("notes.txt");
  fs::create_directories(lib.ugc() / "folder.pugc");
  fs::create_symlink(lib.ugc() / "a.pugc", lib.ugc() / "link.pugc");
  const int64_t m = lib.add_map("a.pugc");
  const std::string id = std::to_string(m);
  lib.exec("INSERT INTO map_versions (map_id, file_hash, version_label, label_source, stored_filename) VALUES (" + id +
           ", 'h1', '1', 'manual', 'v1.pugc'), (" + id + ", 'h2', '2', 'manual', 'v2.pugc')");
  auto p = backup_preview(lib.db(), lib.ugc());
  ASSERT_TRUE(p) << p.error().debug();
  // a, v1, V2, archived, t and s. The text file, the folder and the link are not counted, even
  // though the last two end in .pugc.
  EXPECT_EQ(p->map_files, 6u);
  EXPECT_EQ(p->trash_files, 1u);
  // Only v1.pugc counts. V2.pugc differs from the stored v2.pugc in letter case, and archived.pugc
  // belongs to no version row.
  EXPECT_EQ(p->version_files, 1u);
  EXPECT_GT(p->map_bytes, 2ull << 30);
  EXPECT_TRUE(p->maps_too_big);
  // Takes the excess over 2 GiB off the largest file, so the sum lands exactly on the limit. That
  // still counts as small enough; maps_too_big needs at least one byte more.
  fs::resize_file(lib.ugc() / "a.pugc", (1ull << 30) - (p->map_bytes - (2ull << 30)));
  p = backup_preview(lib.db(), lib.ugc());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->map_bytes, 2ull << 30);
  EXPECT_FALSE(p->maps_too_big);

  test::TempDir empty;
  p = backup_preview(lib.db(), empty.path());
  ASSERT_TRUE(p);
  // The version rows are still in the catalog, but the figures come from the files, so an empty
  // folder gives zero throughout.
  EXPECT_EQ(p->map_files + p->map_bytes + p->trash_files + p->version_files, 0u);
  EXPECT_FALSE(p->maps_too_big);
}

}  // namespace
}  // namespace vantrel::backup
