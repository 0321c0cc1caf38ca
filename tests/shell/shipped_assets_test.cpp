// The interface's files as the program carries them: every picture a screen
// may ask for by category key, the fonts with their licences, and the notices.
// A missing file would show as a broken picture only at run time.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "shell/assets.hpp"

namespace vantrel::shell {
namespace {

// Compares the files built into the program with a set of paths put together here, then looks
// inside some of them. expected_paths turns the two key lists below into picture paths and adds
// the fixed names and fonts. The first test wants that set and assets::all() to agree in both
// directions, and the second reads bytes through assets::find and assets::read. Both skip when the
// assets are a placeholder, so a pass says something about the files only in a build that carries
// the interface.
const std::vector<std::string> kCategories = {
    "1v1",    "aim-map", "bomb",  "br",    "conquest", "ctf",      "ffa",      "fun",
    "gungame", "hide-and-seek", "knockout", "logic", "melee", "ohne-kategorie", "onlyup", "pve",
    "race",   "rush",    "sport", "tdm",   "training", "vehicle",  "zombie"};

// Keys for maps with several categories: the parts are keys from kCategories, joined by "_" in
// alphabetical order, as in "1v1_ffa_tdm". A hyphen belongs to a single key, so
// "fun_hide-and-seek" has two parts, not four. A new entry has to keep that order, because the key
// becomes the file name unchanged.
const std::vector<std::string> kMixtures = {
    "1v1_aim-map",   "1v1_ffa_gungame_tdm", "1v1_ffa_tdm",       "1v1_tdm",
    "aim-map_tdm",   "conquest_ctf",        "conquest_rush_tdm", "conquest_tdm",
    "ctf_tdm",       "ffa_gungame",         "ffa_melee",         "ffa_tdm",
    "fun_hide-and-seek", "fun_hide-and-seek_onlyup_race", "fun_hide-and-seek_zombie", "fun_knockout",
    "fun_onlyup",    "fun_onlyup_race",     "fun_race",          "fun_sport",
    "fun_vehicle",   "fun_zombie",          "knockout_race",     "onlyup_race",
    "pve_zombie",    "race_vehicle",        "race_zombie",       "rush_tdm"};

std::set<std::string> expected_paths() {
  std::set<std::string> want{"/index.html",        "/assets/index.js",       "/assets/index.css",
                             "/logo.svg",          "/modes/config.svg",      "/modes/killfeed.svg",
                             "/modes/ugc.svg",     "/brand/vantrel.svg",     "/brand/kestrawn.svg",
                             "/brand/world-grunge.webp", "/licenses/THIRD-PARTY-NOTICES.txt",
                             "/setup/willkommen.webp", "/placeholders/README.txt", "/backgrounds/library.webp",
                             "/banners/favorites.webp", "/banners/library.webp", "/banners/unnamed.webp",
                             "/fonts/README.txt",  "/fonts/OFL-BarlowCondensed.txt", "/fonts/OFL-Inter.txt",
                             "/fonts/OFL-JetBrainsMono.txt"};
  for (const char* sub : {"latin", "latin-ext"}) {
    for (const char* w : {"500", "600", "700"})
      want.insert(std::string("/fonts/barlow-condensed-") + sub + "-" + w + "-normal.woff2");
    want.insert(std::string("/fonts/inter-") + sub + "-wght-normal.woff2");
    want.insert(std::string("/fonts/jetbrains-mono-") + sub + "-wght-normal.woff2");
  }
  // A single category needs all three pictures, while a mixture below needs a banner only. One
  // more category therefore adds three paths, one more mixture adds one.
  for (const auto& c : kCategories) {
    want.insert("/placeholders/" + c + ".webp");
    want.insert("/backgrounds/" + c + ".webp");
    want.insert("/banners/" + c + ".webp");
  }
  for (const auto& m : kMixtures) want.insert("/banners/" + m + ".webp");
  return want;
}

TEST(ShippedAssets, AreExactlyTheFilesTheScreensAskFor) {
  if (assets::is_placeholder()) GTEST_SKIP() << "the interface was not built into this program";
  std::set<std::string> have;
  for (const auto& a : assets::all()) have.insert(a.path);
  const auto want = expected_paths();
  // 21 fixed names, 10 fonts (2 subsets with 3 + 2 files), 23 categories with 3 pictures each and
  // 28 banners for mixtures: 21 + 10 + 69 + 28 = 128. A set drops duplicates silently, so a key
  // entered twice or lost shows up here, and the number has to change along with the lists.
  ASSERT_EQ(want.size(), 128u);
  for (const auto& p : want) EXPECT_TRUE(have.count(p)) << "missing " << p;
  for (const auto& p : have) EXPECT_TRUE(want.count(p)) << "not expected " << p;
}

TEST(ShippedAssets, PicturesAreWebpAndTextsCarryTheirLicences) {
  if (assets::is_placeholder()) GTEST_SKIP() << "the interface was not built into this program";
  // A missing or unreadable file comes back as an empty string, which then fails the size check or
  // the text search of the caller instead of dereferencing null.
  auto read = [](const std::string& path) {
    const auto* a = assets::find(path);
    if (!a) return std::string();
    auto bytes = assets::read(*a);
    return bytes ? *bytes : std::string();
  };
  for (const auto& a : assets::all()) {
    std::string path = a.path;
    if (!path.ends_with(".webp")) continue;
    std::string bytes = read(path);
    // A WebP file starts with "RIFF", four bytes of size, then "WEBP", which makes 12 bytes. The
    // check stops the test first, as substr(8, 4) throws on fewer than 8 bytes.
    ASSERT_GE(bytes.size(), 12u) << path;
    EXPECT_EQ(bytes.substr(0, 4), "RIFF") << path;
    EXPECT_EQ(bytes.substr(8, 4), "WEBP") << path;
  }
  for (const char* font : {"/fonts/OFL-BarlowCondensed.txt", "/fonts/OFL-Inter.txt", "/fonts/OFL-JetBrainsMono.txt"})
    EXPECT_NE(read(font).find("SIL OPEN FONT LICENSE"), std::string::npos) << font;

  const std::string notices = read("/licenses/THIRD-PARTY-NOTICES.txt");
  // Which components need a notice is checked against the build (notices_test.cpp); here the
  // shipped file carries the licence texts those notices refer to.
  for (const char* name : {"MIT License", "BSD 3-Clause License"})
    EXPECT_NE(notices.find(name), std::string::npos) << name;
}

}  // namespace
}  // namespace vantrel::shell
