// The shared rules of the backup format: names, dates, moving into place,
// and the fuzz corpus of the check pass replayed.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "backup/backup_format.hpp"
#include "backup/fuzz/backup_fuzz_checks.hpp"
#include "backup/restore.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::backup {
namespace {

namespace fs = std::filesystem;

TEST(BackupNames, SafeNamesAndPicturePaths) {
  // Names have to work on Windows as well: no trailing space or dot, no device name such as CON
  // even with an extension and in small letters, no colon, backslash, bar or control character.
  // 200 characters pass and 201 do not; a byte sequence that isn't UTF-8 is refused.
  const struct {
    std::string name;
    bool safe;
  } names[] = {{"a.png", true},         {"", false},          {".", false},       {"..", false},
               {"a b", true},           {"a ", false},        {"a.", false},      {"CON", false},
               {"con.png", false},      {"a:b", false},       {"a\\b", false},    {"a|b", false},
               {"a\x1f", false},        {"ä", true},          {std::string(200, 'x'), true},
               {std::string(201, 'x'), false},                {std::string(200, 'x') + "ä", false},
               {"\xff", false}};
  for (const auto& n : names) EXPECT_EQ(is_safe_name(n.name), n.safe) << n.name;
  // "screenshots" and "collections" take exactly one folder before the file name, "external" takes
  // none. The top folder is compared with its letter case, and ".." is refused as a part.
  const struct {
    const char* path;
    bool ok;
  } pictures[] = {{"screenshots/12/a.png", true}, {"collections/x/y.jpg", true}, {"external/h.png", true},
                  {"screenshots/a.png", false},  {"Screenshots/12/a.png", false}, {"external/x/y.png", false},
                  {"screenshots/../a.png", false}, {"thumbnails/a/b.png", false}, {"external/", false}};
  for (const auto& p : pictures) EXPECT_EQ(is_picture_path(split_path(p.path)), p.ok) << p.path;
}

TEST(BackupDates, LocalTimeWithItsOffsetAndTheShortestFraction) {
  ::setenv("TZ", "CET-1", 1);
  ::tzset();
  using namespace std::chrono;
  // POSIX writes zone offsets with the sign reversed, so "CET-1" is one hour ahead of UTC.
  const auto t = sys_days{2026y / 12 / 25} + 11h;  // 12:00 in CET
  EXPECT_EQ(local_rfc3339(t), "2026-12-25T12:00:00+01:00");
  // The fraction has no digits, three, six or nine, whichever is the fewest that loses nothing:
  // 1500 µs needs six and gives .001500.
  EXPECT_EQ(local_rfc3339(t + 500ms), "2026-12-25T12:00:00.500+01:00");
  EXPECT_EQ(local_rfc3339(t + 1500us), "2026-12-25T12:00:00.001500+01:00");
  EXPECT_EQ(local_rfc3339(t + 7ns), "2026-12-25T12:00:00.000000007+01:00");
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
  // UTC is written as +00:00, not as Z.
  EXPECT_EQ(local_rfc3339(t), "2026-12-25T11:00:00+00:00");
  ::unsetenv("TZ");
  ::tzset();
}

TEST(BackupFiles, MovingIntoPlaceNeverReplaces) {
  test::TempDir dir;
  test::write_file(dir / "src", "new");
  test::write_file(dir / "taken", "old");
  auto taken = move_without_overwrite(dir / "src", dir / "taken");
  ASSERT_TRUE(taken);
  // A taken target is an ordinary answer, false, and not an error. Source and target both stay as
  // they were.
  EXPECT_FALSE(*taken);
  EXPECT_EQ(test::read_file(dir / "taken"), "old");
  EXPECT_EQ(test::read_file(dir / "src"), "new");
  auto moved = move_without_overwrite(dir / "src", dir / "free");
  ASSERT_TRUE(moved);
  EXPECT_TRUE(*moved);
  EXPECT_EQ(test::read_file(dir / "free"), "new");
  EXPECT_FALSE(fs::exists(dir / "src"));
}

TEST(BackupFiles, TheMapListingSkipsWhatIsNoMapFile) {
  test::TempDir ugc;
  test::write_file(ugc / "A.pugc", "a");
  test::write_file(ugc / "c.pugc", "cc");
  test::write_file(ugc / "notes.txt", "n");
  test::write_file(ugc / "_Standby/s.pugc", "s");
  // Two levels down, so it is not listed; the subfolders are read one level deep.
  test::write_file(ugc / "_Standby/deeper/d.pugc", "d");
  fs::create_directories(ugc / "x.pugc");
  fs::create_symlink(ugc / "A.pugc", ugc / "link.pugc");
  test::write_file(ugc / std::string("\xff.pugc"), "bad");
  // Subfolders that don't exist are passed over without an error.
  auto listed = list_map_files(ugc.path());  // no _Archive, no _Trash
  ASSERT_TRUE(listed) << listed.error().debug();
  std::vector<std::pair<std::string, uint64_t>> got;
  for (const auto& m : *listed) got.emplace_back(m.entry_name, m.size);
  // Sorted by the bytes of the name, with "_" between "A" and "c". The link and the name that
  // isn't UTF-8 are missing from the list.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, uint64_t>>{
                     {"maps/A.pugc", 1}, {"maps/_Standby/s.pugc", 1}, {"maps/c.pugc", 2}}));
}

TEST(BackupFuzzCorpus, Replays) {
  // VANTREL_SOURCE_DIR has to be set in the test's environment.
  const fs::path corpus = fs::path(std::getenv("VANTREL_SOURCE_DIR")) / "tests" / "backup" / "fuzz_corpus";
  int n = 0;
  for (const auto& f : fs::directory_iterator(corpus)) {
    fuzz::check_backup_bytes(test::read_file(f.path()));
    ++n;
  }
  // Without this, an empty corpus folder would pass unnoticed.
  EXPECT_GE(n, 3);
  // One file of the corpus has to be a backup that is accepted, so that the replay also gets past
  // the early refusals.
  auto full = check_backup(corpus / "full.zip", fuzz::tiny_backup_limits());
  ASSERT_TRUE(full) << full.error().text();
  EXPECT_EQ(full->map_files, 2u);
}

}  // namespace
}  // namespace vantrel::backup
