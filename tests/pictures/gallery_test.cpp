// Gallery images: which addresses count, the not-available answer of this
// build with its warnings, the missing map, and the adding half with images
// as a fetch would give them.
#include "pictures/gallery.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/logging.hpp"
#include "pictures/picture_fixture.hpp"
#include "support/fake_env.hpp"

namespace vantrel {
namespace {

using nlohmann::json;
using test::png;

// Sends gallery addresses through the `download_gallery` command, then hands ready-made bytes to
// `gallery::add_images`, and checks the added and failed counts against the catalog. Each counted
// failure must also leave one warning, which `log_lines` collects from stderr while the call runs.
// The reason at the end of a warning follows the current language, so tests that compare it set
// the language first; the text before it stays German.
std::string image_url(int n) { return "https://media.forgecdn.net/attachments/123/" + std::to_string(n) + "/shot.png"; }

// The lines written to stderr while `f` runs, with warnings let through.
template <class F>
std::vector<std::string> log_lines(F&& f) {
  log::install(test::fake_env({{"QUORVIK_LOG", "warn"}}));
  ::testing::internal::CaptureStderr();
  f();
  // Pushes out what stderr may still buffer, so the capture is complete before it is read.
  std::fflush(stderr);
  const std::string out = ::testing::internal::GetCapturedStderr();
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A line counts once its newline is found; text after the last newline is dropped, so "a\nb"
  // gives just "a".
  for (std::size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(out.substr(start, nl - start));
  return lines;
}

class Gallery : public test::PictureTest {
 protected:
  void SetUp() override { map = add_map("Alpha.pugc"); }
  // The map id is a parameter, not the member, so that a test can name a map that does not exist.
  app::Answer download(int64_t map_id, const std::vector<std::string>& urls) {
    return call("download_gallery", {{"mapId", map_id}, {"urls", urls}});
  }
  int64_t map = 0;
};

TEST_F(Gallery, NothingIsAvailableInThisBuild) {
  EXPECT_EQ(ok_json(call("gallery_available", json::object())), false);
  for (Lang l : {Lang::De, Lang::En}) {
    set_lang(l);
    const std::string why = l == Lang::De ? "Galerie-Bilder gibt es nur im privaten Build."
                                          : "Gallery images are only available in the private build.";
    json answer;
    auto lines = log_lines([&] { answer = ok_json(download(map, {image_url(1), image_url(2), image_url(3)})); });
    EXPECT_EQ(answer, (json{{"added", 0}, {"failed", 3}}));
    ASSERT_EQ(lines.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NE(lines[i].find("quorvik_lib::gallery: Galerie-Bild " + image_url(i + 1) + " nicht übernommen: "),
                std::string::npos)
          << lines[i];
      EXPECT_TRUE(lines[i].ends_with(why)) << lines[i];
    }
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM screenshots"), 0);
}

TEST_F(Gallery, OnlyMediaAddressesCountEachOnceAndAtMostThirteen) {
  std::vector<std::string> twenty;
  for (int i = 0; i < 20; ++i) twenty.push_back(image_url(i));
  // In the first case four addresses shrink to one: the repeat counts once, while the other host
  // and the address with a query are left out. Left-out addresses are not reported as failed.
  struct Case {
    std::vector<std::string> urls;
    int failed;
  } const cases[] = {
      {{image_url(1), image_url(1), "https://example.org/a.png", image_url(2) + "?x=1"}, 1},
      {twenty, 13},
      {{}, 0},
  };
  for (const auto& k : cases) {
    auto lines = log_lines([&] {
      EXPECT_EQ(ok_json(download(map, k.urls)), (json{{"added", 0}, {"failed", k.failed}}));
    });
    // Addresses that were dropped or lie past the limit leave no warning either.
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(k.failed));
  }
  // The limit keeps the first addresses in their given order.
  EXPECT_EQ(gallery::accepted_addresses(twenty),
            std::vector<std::string>(twenty.begin(), twenty.begin() + gallery::kMaxAddresses));
}

TEST_F(Gallery, AMissingMapIsRefusedBeforeAnythingIsCounted) {
  set_lang(Lang::En);
  // An empty list on an existing map answers with zero counts, so this refusal shows that the map
  // is checked first.
  EXPECT_EQ(refused(download(999, {})), "The map no longer exists.");
  EXPECT_EQ(refused(download(999, {image_url(1)})), "The map no longer exists.");
}

TEST_F(Gallery, FetchedImagesAreAddedAsExternalPicturesUpToTenMiB) {
  set_lang(Lang::En);
  // `png` puts 8 leading bytes before the tail, so the image is exactly `kMaxGalleryBytes` long;
  // the "b" appended below takes it one byte over.
  const std::string at_limit = png(std::string(gallery::kMaxGalleryBytes - 8, 'a'));
  std::vector<gallery::Fetched> fetched;
  fetched.push_back({image_url(1), at_limit});
  fetched.push_back({image_url(2), at_limit + "b"});
  fetched.push_back({image_url(3), std::string("GIF89a")});
  fetched.push_back({image_url(4), png("small")});
  gallery::GalleryResult result;
  auto lines =
      log_lines([&] { result = test::ok(gallery::add_images(db(), app().picture_lock, root(), map, fetched)); });
  // The first and the fourth image are added: a failure in between does not stop the ones after
  // it.
  EXPECT_EQ(result.added, 2u);
  EXPECT_EQ(result.failed, 2u);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].ends_with(image_url(2) + " nicht übernommen: The image is larger than 10 MB.")) << lines[0];
  EXPECT_TRUE(lines[1].ends_with(image_url(3) + " nicht übernommen: Only PNG, JPEG or WebP images.")) << lines[1];
  EXPECT_EQ(count("SELECT COUNT(*) FROM screenshots WHERE origin = 'external'"), 2);
}

}  // namespace
}  // namespace vantrel
