// Previews and imports of listed Steam screenshots: the thumbnail first, the
// 3 MiB and 20 MiB limits, content over names, files gone or swapped after
// the listing, the per-id failure lines and the ids that outlive a listing.
#include "pictures/steam_import.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/io.hpp"
#include "pictures/steam.hpp"
#include "pictures/steam_fixture.hpp"
#include "platform/fault_injection.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::jpeg;
using test::png;
using test::refusal;
using test::Texts;

const Texts kGone{"Das Bild ist nicht mehr da.", "The image is gone."};
const Texts kNotListed{"Das Bild ist nicht mehr in der Liste.", "The image is no longer in the list."};
const Texts kTooLarge{"Das Bild ist zu groß (höchstens 20 MB).", "The image is too large (20 MB max)."};
const Texts kOnlyPngJpeg{"Nur PNG- oder JPEG-Bilder.", "Only PNG or JPEG images."};
const std::string kNotListedLine = "An image is no longer in the list — please open it again.";

class SteamImport : public test::SteamTest {
 protected:
  void SetUp() override {
    set_lang(Lang::En);
    shots = account(steam(), "1");
    map = add_map("Alpha.pugc");
  }
  // The listing's ids by file name.
  std::map<std::string, std::string> ids(int64_t map_id) {
    std::map<std::string, std::string> out;
    const auto l = listing(map_id);
    for (const auto& s : l["shots"]) out[s["name"].get<std::string>()] = s["id"].get<std::string>();
    return out;
  }
  app::Answer preview(const std::string& id) { return call("get_steam_preview", {{"id", id}}); }
  json import(int64_t map_id, const std::vector<std::string>& list) {
    return ok_json(call("add_steam_screenshots", {{"mapId", map_id}, {"ids", list}}));
  }
  int64_t rows(int64_t map_id) {
    return count("SELECT COUNT(*) FROM screenshots WHERE map_id = " + std::to_string(map_id));
  }

  fs::path shots;
  int64_t map = 0;
};

TEST_F(SteamImport, PreviewPrefersAUsableThumbnailAndLimitsThePictureItself) {
  test::SteamTest::sparse_png(shots, "big-with-thumb.png", 4u << 20);
  shot(shots / "thumbnails", "big-with-thumb.png", jpeg("thumb"));
  test::SteamTest::sparse_png(shots, "at-limit.png", 3'145'728);
  test::SteamTest::sparse_png(shots, "over-limit.png", 3'145'729);
  shot(shots, "gif-thumb.png", png("itself"));
  shot(shots / "thumbnails", "gif-thumb.png", "GIF89a");
  shot(shots, "jpeg-inside.png", jpeg("content decides"));
  shot(shots, "over-with-gif.png", png());
  fs::resize_file(shots / "over-with-gif.png", 3'145'729);
  shot(shots / "thumbnails", "over-with-gif.png", "GIF89a");
  auto id = ids(map);

  struct Case {
    const char* name;
    std::string bytes;  // empty: refused with `refusal`
    const char* type;
    std::string refusal;
  } const cases[] = {
      {"big-with-thumb.png", jpeg("thumb"), "image/jpeg", ""},
      {"at-limit.png", test::read_file(shots / "at-limit.png"), "image/png", ""},
      {"over-limit.png", "", "", "No preview — the image is too large."},
      {"over-with-gif.png", "", "", "No preview — the image is too large."},
      {"gif-thumb.png", png("itself"), "image/png", ""},
      {"jpeg-inside.png", jpeg("content decides"), "image/jpeg", ""},
  };
  for (const auto& k : cases) {
    auto a = preview(id.at(k.name));
    if (k.bytes.empty()) {
      EXPECT_EQ(refused(a), k.refusal) << k.name;
      continue;
    }
    ASSERT_TRUE(a.ok) << k.name << ": " << a.body;
    EXPECT_EQ(a.body, k.bytes) << k.name;
    EXPECT_EQ(a.content_type, k.type) << k.name;
  }
  set_lang(Lang::De);
  EXPECT_EQ(refused(preview(id.at("over-limit.png"))), "Keine Vorschau – das Bild ist zu groß.");
}

TEST_F(SteamImport, ReadImageRefusesWhatIsNoPngOrJpegFileOfAtMostTwentyMiB) {
  const fs::path t = b.temp().path() / "read";
  test::write_file(t / "ok.jpg", jpeg());
  test::write_file(t / "gif.png", "GIF89a");
  test::write_file(t / "webp.png", test::webp());
  test::write_file(t / "short.png", std::string("\x89PNG\r\n\x1a", 7));
  test::SteamTest::sparse_png(t, "at-limit.png", 20'971'520);
  test::SteamTest::sparse_png(t, "over-limit.png", 20'971'521);
  fs::create_directories(t / "folder.png");
  link(t / "ok.jpg", t / "link.jpg");
  ASSERT_EQ(::mkfifo((t / "fifo.png").c_str(), 0600), 0);

  EXPECT_EQ(test::ok(steam::read_image(t / "ok.jpg")), jpeg());
  EXPECT_EQ(test::ok(steam::read_image(t / "at-limit.png")).size(), 20'971'520u);
  struct Case {
    const char* name;
    Texts refusal;
  } const cases[] = {
      {"gif.png", kOnlyPngJpeg}, {"webp.png", kOnlyPngJpeg}, {"short.png", kOnlyPngJpeg}, {"over-limit.png", kTooLarge},
      {"folder.png", kGone},     {"link.jpg", kGone},        {"fifo.png", kGone},         {"missing.png", kGone},
  };
  for (const auto& k : cases) EXPECT_EQ(refusal([&] { return steam::read_image(t / k.name); }), k.refusal) << k.name;
  // A file that grows after its size was checked is refused, not cut to 20 MiB.
  platform::testing::FailureScope scope;
  for (int i = 0; i < 2; ++i)
    platform::testing::before_next(platform::testing::Op::Read,
                                   [&] { std::ofstream(t / "at-limit.png", std::ios::app) << "grown"; });
  EXPECT_EQ(refusal([&] { return steam::read_image(t / "at-limit.png"); }), kTooLarge);
}

TEST_F(SteamImport, APreviewFindsItsShotOnlyInTheLatestListing) {
  shot(shots, "a.png", png("a"));
  EXPECT_EQ(refused_in_both([&] { return preview(steam::shot_id(shots / "a.png")); }), kNotListed);
  auto first = ids(map);
  const int64_t other = add_map("Beta.pugc");
  auto second = ids(other);
  EXPECT_EQ(first, second);
  EXPECT_EQ(preview(first.at("a.png")).body, png("a"));

  // Gone, or a link put in its place after the listing.
  fs::remove(shots / "a.png");
  EXPECT_EQ(refused(preview(first.at("a.png"))), "The image is gone.");
  test::write_file(b.temp().path() / "elsewhere.png", png("elsewhere"));
  link(b.temp().path() / "elsewhere.png", shots / "a.png");
  EXPECT_EQ(refused(preview(first.at("a.png"))), "The image is gone.");
}

TEST_F(SteamImport, ImportAddsOwnPicturesAndReportsEachIdThatGaveNone) {
  // Before any listing every id is unknown.
  EXPECT_EQ(import(map, {"0123456789abcdef"}), (json{{"added", 0}, {"failed", {kNotListedLine}}}));

  shot(shots, "a.png", png("a"));
  shot(shots, "b.jpg", jpeg("b"));
  shot(shots, "c.png", png("c"));
  shot(shots, "gone.png", png("gone"));
  shot(shots / "thumbnails", "a.png", jpeg("thumb"));
  auto id = ids(add_map("Other.pugc"));  // listed for another map: the ids still serve
  fs::remove(shots / "gone.png");

  EXPECT_EQ(import(map, {}), (json{{"added", 0}, {"failed", json::array()}}));
  EXPECT_EQ(import(map, {id.at("a.png"), "ffffffffffffffff", id.at("b.jpg")}),
            (json{{"added", 2}, {"failed", {kNotListedLine}}}));
  EXPECT_EQ(import(map, {id.at("c.png"), id.at("c.png"), id.at("gone.png")}),
            (json{{"added", 2}, {"failed", {"gone.png: The image is gone."}}}));
  EXPECT_EQ(rows(map), 3);
  EXPECT_EQ(count("SELECT COUNT(*) FROM screenshots WHERE origin = 'own'"), 3);
  // The picture itself, not its thumbnail.
  EXPECT_EQ(test::read_file(*text("SELECT path FROM screenshots WHERE position = 0")), png("a"));

  // A picture the map has already counts as added; its row stays as it was.
  sql("UPDATE screenshots SET origin = 'external' WHERE position = 0");
  EXPECT_EQ(import(map, {id.at("a.png")}), (json{{"added", 1}, {"failed", json::array()}}));
  EXPECT_EQ(rows(map), 3);
  EXPECT_EQ(text("SELECT origin FROM screenshots WHERE position = 0"), "external");

  // Each id of a map without a map row gets its line.
  set_lang(Lang::De);
  EXPECT_EQ(import(999, {id.at("a.png")}), (json{{"added", 0}, {"failed", {"a.png: Die Map gibt es nicht mehr."}}}));
  // The Steam files are only read.
  EXPECT_EQ(test::file_names_in(shots), (std::vector<std::string>{"a.png", "b.jpg", "c.png"}));
}

TEST_F(SteamImport, ImportRefusesFilesSwappedAfterTheListing) {
  shot(shots, "linked.png", png("was a file"));
  shot(shots, "gif.png", png("was a png"));
  auto id = ids(map);
  fs::remove(shots / "linked.png");
  test::write_file(b.temp().path() / "secret.png", png("secret"));
  link(b.temp().path() / "secret.png", shots / "linked.png");
  test::write_file(shots / "gif.png", "GIF89a");
  EXPECT_EQ(
      import(map, {id.at("linked.png"), id.at("gif.png")}),
      (json{{"added", 0}, {"failed", {"linked.png: The image is gone.", "gif.png: Only PNG, JPEG or WebP images."}}}));
  EXPECT_EQ(rows(map), 0);
}

TEST_F(SteamImport, AnImportWorksOnTheTableAsItWasWhenItStarted) {
  shot(shots, "a.png", png("a"));
  auto id = ids(map);
  std::map<std::string, SteamShot> copy;
  {
    std::lock_guard hold(app().steam_shots.mutex);
    copy = app().steam_shots.by_id;
  }
  // A listing of another folder replaces the table meanwhile.
  test::write_file(b.temp().path() / "pics/b.png", png("b"));
  choose(b.temp().path() / "pics");
  ids(map);
  ASSERT_FALSE(table_entry(id.at("a.png")));

  auto result = steam::import(db(), app().picture_lock, root(), copy, map, {id.at("a.png")});
  EXPECT_EQ(result.added, 1);
  EXPECT_TRUE(result.failed.empty());
}

// The reader behind every Steam read: no link is followed, also not one
// that appears between the check and the open, and a file read past its
// limit is refused as too large.
TEST(BoundedReadWithoutLinks, RefusesLinksAndReadsOneBytePastTheLimit) {
  using Outcome = platform::BoundedRead::Outcome;
  test::TempDir dir;
  test::write_file(dir / "file", "0123456789");
  fs::create_symlink(dir / "file", dir / "link");
  EXPECT_EQ(test::ok(io::read_regular_file(dir / "link", 10, platform::Links::Refuse)).outcome, Outcome::NotRegular);
  EXPECT_EQ(test::ok(io::read_regular_file(dir / "link", 10)).outcome, Outcome::Read);
  EXPECT_EQ(test::ok(io::read_regular_file(dir / "file", 10, platform::Links::Refuse)).bytes, "0123456789");
  // /proc files claim no size but have content, as a file that grew would.
  EXPECT_EQ(test::ok(io::read_regular_file("/proc/self/status", 10, platform::Links::Refuse)).bytes.size(), 11u);
}

}  // namespace
}  // namespace vantrel
