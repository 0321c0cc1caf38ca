// Adding a picture to a map: the checks on the bytes and the file, the
// stored name, the row and the title picture, and what stays after a failure.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "core/error.hpp"
#include "core/io.hpp"
#include "library/hash.hpp"
#include "pictures/picture_fixture.hpp"
#include "platform/fault_injection.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using db::ScreenshotOrigin;
using test::jpeg;
using test::ok;
using test::png;
using test::refusal;
using test::Texts;
using test::webp;

constexpr auto kExt = ScreenshotOrigin::External;

// Each pair holds the German text first and the English one second, so one comparison checks a
// refusal in both languages.
const Texts kNotAnImage{"Nur PNG-, JPEG- oder WebP-Bilder.", "Only PNG, JPEG or WebP images."};
const Texts kTooLarge{"Das Bild ist zu groß (höchstens 20 MB).", "The image is too large (20 MB max)."};
const Texts kMapGone{"Die Map gibt es nicht mehr.", "The map no longer exists."};

// Every entry of a folder, hidden temporary files included.
std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception. An empty result therefore says that no file is there, not that the folder exists.
  for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path().filename().string());
  // Directory order is unspecified; sorting makes two listings comparable.
  std::sort(out.begin(), out.end());
  return out;
}

std::string stored_name(const std::string& bytes, const char* ext) {
  // The first 16 hex digits of the content's SHA-256 form the name, so equal bytes lead to the
  // same name in whichever map folder they land.
  return hash::sha256_hex(bytes).substr(0, 16) + "." + ext;
}

// Starts each test with one map that has no picture yet, whose id is in map.
class AddPicture : public test::PictureTest {
 protected:
  void SetUp() override { map = add_map("Alpha.pugc"); }
  int64_t map = 0;
};

TEST_F(AddPicture, TellsTheTypeByItsLeadingBytesAndNamesTheFileByContent) {
  struct Case {
    std::string bytes;
    const char* ext;  // nullptr: refused as no image
  };
  // Three bytes are enough for a JPEG, but a PNG needs its whole 8-byte signature, so 7 bytes are
  // refused. WebP needs "RIFF", four size bytes and "WEBP": 11 bytes are too short and "WEBX" is
  // wrong. The explicit lengths keep the NUL bytes, at which a plain literal would end.
  const Case cases[] = {
      {"\xff\xd8\xff", "jpg"},
      {png(), "png"},
      {webp(), "webp"},
      {png().substr(0, 7), nullptr},
      {std::string("RIFF\0\0\0\0WEB", 11), nullptr},
      {std::string("RIFF\0\0\0\0WEBX", 12), nullptr},
      {"GIF89a", nullptr},
      {"", nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.bytes.size());
    if (k.ext == nullptr) {
      EXPECT_EQ(refusal([&] { return screenshots::add_screenshot(db(), root(), map, k.bytes, kExt); }), kNotAnImage);
      continue;
    }
    int64_t id = add(map, k.bytes);
    const std::string name = stored_name(k.bytes, k.ext);
    EXPECT_TRUE(fs::is_regular_file(folder(map) / name));
    EXPECT_EQ(test::read_file(folder(map) / name), k.bytes);
    EXPECT_EQ(text("SELECT path FROM screenshots WHERE id = " + std::to_string(id)), (folder(map) / name).string());
  }
  // One row for each of the three accepted cases; the refused ones left none.
  EXPECT_EQ(count("SELECT COUNT(*) FROM screenshots"), 3);
}

TEST_F(AddPicture, TheSizeLimitHoldsForBytesAndFiles) {
  // png() puts 8 signature bytes before its argument, so this is exactly the largest size allowed,
  // and one more byte must be refused.
  const std::string at_limit = png(std::string(screenshots::kMaxPictureBytes - 8, 'a'));
  const std::string over = at_limit + "b";
  EXPECT_GT(add(map, at_limit), 0);
  EXPECT_EQ(refusal([&] { return screenshots::add_screenshot(db(), root(), map, over, kExt); }), kTooLarge);

  const fs::path file = b.temp() / "big.png";
  // The last byte differs from the picture added above. With identical content the add would
  // return the existing row, and the count at the end would be 1 instead of 2.
  test::write_file(file, at_limit.substr(0, at_limit.size() - 1) + "c");
  EXPECT_GT(ok(screenshots::add_screenshot_from_file(db(), root(), map, file, kExt)), 0);
  test::write_file(file, over);
  EXPECT_EQ(refusal([&] { return screenshots::add_screenshot_from_file(db(), root(), map, file, kExt); }), kTooLarge);
  EXPECT_EQ(count("SELECT COUNT(*) FROM screenshots"), 2);
}

TEST_F(AddPicture, TheExtensionComesFromTheContentNeverFromTheFileName) {
  struct Case {
    const char* source;
    std::string bytes;
    const char* ext;
  };
  // The source names mislead on purpose: "shot.jpg" holds PNG bytes and must be stored as .png,
  // and a source without an extension is accepted too.
  const Case cases[] = {{"shot.jpg", png("x"), "png"}, {"shot.jpeg", jpeg("y"), "jpg"}, {"shot", webp("z"), "webp"}};
  for (const auto& k : cases) {
    const fs::path source = b.temp() / k.source;
    test::write_file(source, k.bytes);
    ok(screenshots::add_screenshot_from_file(db(), root(), map, source, kExt));
    EXPECT_TRUE(fs::exists(folder(map) / stored_name(k.bytes, k.ext))) << k.source;
  }
}

TEST_F(AddPicture, FirstPictureBecomesTheTitleLaterOnesGoToTheEnd) {
  // An old fixed time makes a change of updated_at visible even when the whole test runs within
  // one second.
  sql("UPDATE maps SET updated_at = '2000-01-01 00:00:00'");
  int64_t a = add(map, png("a"));
  auto path_a = (folder(map) / stored_name(png("a"), "png")).string();
  EXPECT_EQ(text("SELECT thumbnail_path FROM maps"), path_a);
  EXPECT_NE(text("SELECT updated_at FROM maps"), "2000-01-01 00:00:00");

  // Set back again to show that pictures after the first leave the map row alone, both its title
  // and its updated_at.
  sql("UPDATE maps SET updated_at = '2000-01-01 00:00:00'");
  int64_t b2 = add(map, png("b"));
  int64_t c = add(map, png("c"));
  EXPECT_EQ(text("SELECT thumbnail_path FROM maps"), path_a);
  EXPECT_EQ(text("SELECT updated_at FROM maps"), "2000-01-01 00:00:00");
  // Each entry reads id:position:is_primary. Positions count up from 0, and the first picture
  // alone is primary.
  EXPECT_EQ(text("SELECT group_concat(id || ':' || position || ':' || is_primary, ' ') FROM screenshots"),
            std::to_string(a) + ":0:1 " + std::to_string(b2) + ":1:0 " + std::to_string(c) + ":2:0");

  // Makes a gap in the positions. The next picture goes one past the highest, 7 + 1 = 8; taking
  // the number of rows would give 3 and put it before an existing picture.
  sql("UPDATE screenshots SET position = 7 WHERE id = " + std::to_string(c));
  int64_t d = add(map, png("d"));
  EXPECT_EQ(count("SELECT position FROM screenshots WHERE id = " + std::to_string(d)), 8);
}

TEST_F(AddPicture, TheSameImageTwiceIsOnePictureAndKeepsItsOrigin) {
  int64_t first = add(map, jpeg("same"), ScreenshotOrigin::Own);
  // The second add succeeds and returns the existing id, but its External origin is ignored and
  // the row stays "own".
  int64_t again = add(map, jpeg("same"), ScreenshotOrigin::External);
  EXPECT_EQ(first, again);
  EXPECT_EQ(entries(folder(map)).size(), 1u);
  EXPECT_EQ(count("SELECT COUNT(*) FROM screenshots"), 1);
  EXPECT_EQ(text("SELECT origin FROM screenshots"), "own");

  // Another map gets a file and a row of its own.
  int64_t other_map = add_map("Bravo.pugc");
  int64_t other = add(other_map, jpeg("same"));
  EXPECT_NE(other, first);
  // Duplicates are recognised within one map only. Both folders hold a file of the same name, as
  // the name depends on the content alone.
  EXPECT_EQ(entries(folder(other_map)), entries(folder(map)));
  EXPECT_EQ(count("SELECT COUNT(*) FROM screenshots"), 2);
}

TEST_F(AddPicture, AFileAlreadyUnderTheNameCountsAsStored) {
  const fs::path existing = folder(map) / stored_name(png("kept"), "png");
  // The bytes differ from the picture to be added, so an overwrite would show. The add keeps the
  // file as it is and still creates the row.
  test::write_file(existing, "what was there");
  add(map, png("kept"));
  EXPECT_EQ(test::read_file(existing), "what was there");
  EXPECT_EQ(count("SELECT COUNT(*) FROM screenshots"), 1);
}

TEST_F(AddPicture, PathsThatNameNoRegularFileAreRefusedWithoutWaiting) {
  const fs::path dir = b.temp() / "a folder.png";
  fs::create_directories(dir);
  const fs::path fifo = b.temp() / "pipe.png";
  // Opening a FIFO for reading normally blocks until a writer appears. Nobody writes to this one,
  // so an add that opened it that way would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const fs::path& p : {dir, fifo}) {
    const std::string s = p.string();
    EXPECT_EQ(refusal([&] { return screenshots::add_screenshot_from_file(db(), root(), map, p, kExt); }),
              (Texts{"„" + s + "“ ist keine Datei.", "“" + s + "” is not a file."}));
  }
  auto missing = screenshots::add_screenshot_from_file(db(), root(), map, b.temp() / "gone.png", kExt);
  ASSERT_FALSE(missing.ok());
  // A missing path is reported as an I/O error of kind NotFound, apart from the refusal given for
  // a path that exists but is no regular file.
  EXPECT_EQ(missing.error().kind(), ErrorKind::Io);
  EXPECT_EQ(missing.error().io_kind(), IoKind::NotFound);
  // None of the failed adds may have created the picture root.
  EXPECT_FALSE(fs::exists(root()));
}

// The bounded read behind the file add: /proc files claim no size but have
// content, as a file that grew since its stat would.
TEST(BoundedRead, ReadsAtMostOneByteBeyondTheLimit) {
  using Outcome = platform::BoundedRead::Outcome;
  auto grown = test::ok(io::read_regular_file("/proc/self/status", 10));
  EXPECT_EQ(grown.outcome, Outcome::Read);
  // With a limit of 10 the read stops after 11 bytes. The extra byte tells the caller that the
  // content exceeds the limit, without reading the rest.
  EXPECT_EQ(grown.bytes.size(), 11u);

  test::TempDir dir;
  test::write_file(dir / "ten", std::string(10, 'x'));
  auto exact = test::ok(io::read_regular_file(dir / "ten", 10));
  EXPECT_EQ(exact.outcome, Outcome::Read);
  EXPECT_EQ(exact.bytes, std::string(10, 'x'));
  // Here the file's stated size, 10, is already above the limit of 9, so the outcome is TooLarge
  // rather than a read with one byte extra.
  EXPECT_EQ(test::ok(io::read_regular_file(dir / "ten", 9)).outcome, Outcome::TooLarge);
  EXPECT_EQ(test::ok(io::read_regular_file(dir.path(), 9)).outcome, Outcome::NotRegular);
  // The path has a NUL after "ten". A system call would stop there and open the existing file, so
  // NotFound shows that the path is not silently cut short.
  const std::string cut = (dir / "ten").string() + std::string("\0.png", 5);
  EXPECT_EQ(io::read_regular_file(cut, 10).error().io_kind(), IoKind::NotFound);
}

TEST_F(AddPicture, AMapThatDoesNotExistGetsItsOwnMessageAndNothingIsWritten) {
  const fs::path file = b.temp() / "shot.png";
  test::write_file(file, png());
  EXPECT_EQ(refusal([&] { return screenshots::add_screenshot(db(), root(), 999, png(), kExt); }), kMapGone);
  EXPECT_EQ(refusal([&] { return screenshots::add_screenshot_from_file(db(), root(), 999, file, kExt); }), kMapGone);
  // The missing map is noticed before any folder is made, for bytes and for a file alike.
  EXPECT_FALSE(fs::exists(root()));
  EXPECT_EQ(count("SELECT COUNT(*) FROM screenshots"), 0);
}

TEST_F(AddPicture, AFailedWriteOrRenameLeavesNoFileAndNoRow) {
  platform::testing::FailureScope scope;
  using platform::testing::Op;
  // user_message answers in the current language, so it is fixed before the text is compared.
  set_lang(Lang::En);

  platform::testing::fail_next(Op::Write, ENOSPC);
  auto full = screenshots::add_screenshot(db(), root(), map, png("x"), kExt);
  ASSERT_FALSE(full.ok());
  EXPECT_EQ(error::user_message(full.error()), "The drive is full.");
  EXPECT_EQ(entries(folder(map)), std::vector<std::string>{});

  // The rename comes after the content was written to a temporary file. The listing includes
  // hidden files, so an empty one proves that this file was removed as well.
  platform::testing::fail_next(Op::Rename, EIO);
  EXPECT_FALSE(screenshots::add_screenshot(db(), root(), map, png("x"), kExt).ok());
  EXPECT_EQ(entries(folder(map)), std::vector<std::string>{});
  EXPECT_EQ(count("SELECT COUNT(*) FROM screenshots"), 0);
  EXPECT_EQ(text("SELECT thumbnail_path FROM maps"), std::nullopt);

  // Nothing half-done stands in the way of the next try.
  add(map, png("x"));
  EXPECT_EQ(entries(folder(map)), std::vector<std::string>{stored_name(png("x"), "png")});
}

// Every folder that gains an entry is synced, so that a stored picture
// survives a crash: the picture's own folder, and for a map's first picture
// also the picture root that gained the map's folder (and the data folder
// when the root itself was new). Counted through the fsync seam.
TEST_F(AddPicture, TheFirstPictureSyncsTheFoldersItCreated) {
  using platform::testing::Op;
  auto fsyncs_of = [&](int64_t to, const std::string& bytes) {
    platform::testing::FailureScope scope;
    int n = 0;
    // Each hook counts one fsync, so 20 are armed to leave room for more calls than expected; a
    // surplus sync then shows up as a wrong count. The hooks refer to the local n and must not run
    // after this lambda has returned.
    for (int i = 0; i < 20; ++i) platform::testing::before_next(Op::Fsync, [&n] { ++n; });
    add(to, bytes);
    return n;
  };
  // The count of 4 below depends on the root being new; if it existed, the data folder would gain
  // no entry and need no sync.
  ASSERT_FALSE(fs::exists(root()));
  EXPECT_EQ(fsyncs_of(map, png("1")), 4);  // the file, its folder, the root, the data folder
  EXPECT_EQ(fsyncs_of(map, png("2")), 2);  // the file, its folder
  // The argument add_map(...) is evaluated before the hooks are armed, so syncs made while adding
  // the map are not counted.
  EXPECT_EQ(fsyncs_of(add_map("Beta.pugc"), png("3")), 3);  // and the root, which gained Beta's folder
}

TEST_F(AddPicture, InsideTheFolderMeansResolvedAndByWholeComponents) {
  const fs::path inside = data() / "screenshots" / "1" / "a.png";
  // The sibling folder's path is the data folder's with "2" appended. A plain string prefix test
  // would take it for inside; comparing whole components does not.
  const fs::path sibling = data().string() + "2/screenshots/a.png";
  const fs::path outside = b.temp() / "elsewhere.png";
  test::write_file(inside, "x");
  test::write_file(sibling, "x");
  test::write_file(outside, "x");
  fs::create_symlink(outside, data() / "link-out.png");
  fs::create_symlink(inside, b.temp() / "link-in.png");
  struct Case {
    fs::path path;
    bool inside;
  } const cases[] = {
      {inside, true},
      {data() / "screenshots" / ".." / "screenshots" / "1" / "a.png", true},
      {b.temp() / "link-in.png", true},
      {sibling, false},
      {outside, false},
      {data() / "link-out.png", false},
      {data() / "screenshots" / "1" / "missing.png", false},
  };
  // Links count by their target: one outside that leads in is inside, and one inside that leads
  // out is not. A missing file cannot be resolved and gives false, even under the folder's own
  // path.
  for (const auto& k : cases) EXPECT_EQ(screenshots::is_inside_folder(k.path, data()), k.inside) << k.path;
  // A folder that does not exist contains nothing, so the answer is false rather than an error.
  EXPECT_FALSE(screenshots::is_inside_folder(inside, b.temp() / "no such folder"));
}

}  // namespace
}  // namespace vantrel
