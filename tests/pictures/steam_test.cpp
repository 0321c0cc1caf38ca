// Finding the Steam screenshots: what a folder is, the choice of the folder,
// the Steam roots under the home folder, which files are listed and in what
// order, the limit, "already added" and the shot table.
#include "pictures/steam.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "pictures/steam_fixture.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using steam::FolderKind;
using test::jpeg;
using test::png;
using test::refusal;
using test::Texts;

// German first, English second: the whole pair is compared with what refused_in_both returns, so a
// change to either wording fails the test.
const Texts kNoFolder{"Diesen Ordner gibt es nicht.", "This folder does not exist."};
const Texts kNeither{
    "In diesem Ordner liegen weder Steam-Daten („userdata“) noch Bilder. Wähle den Steam-Ordner oder den Ordner mit "
    "deinen Screenshots.",
    "This folder contains neither Steam data (“userdata”) nor images. Choose the Steam folder or the folder with your "
    "screenshots."};

// 2024-03-15 21:07:45 UTC, and a day earlier.
constexpr time_t kMarch15 = 1710536865;
// 1710536865 - 86400 = 1710450465, the same time of day on 14 March. A shot whose time came from
// the wrong source is then off by exactly one day.
constexpr time_t kMarch14 = kMarch15 - 86400;

class SteamFolders : public test::SteamTest {};

TEST(SteamPictureName, OnlyPngAndJpegByTheLastExtensionInAnyCase) {
  for (const char* yes : {"SHOT.JPEG", "shot.Png", "shot.jpg", "a.b.PNG", "x.jPeG"})
    EXPECT_TRUE(steam::is_picture_name(yes)) << yes;
  // Only what follows the last dot counts, so "shot.png.txt" is out, and a bare ".png" or "png"
  // has no stem and extension to go by.
  for (const char* no : {"shot.webp", "shot.gif", ".png", "png", "shot.", "shot.png.txt", "shot.pn"})
    EXPECT_FALSE(steam::is_picture_name(no)) << no;
}

TEST_F(SteamFolders, ClassifyTellsSteamFromPictureFolders) {
  const fs::path t = b.temp().path() / "kinds";
  fs::create_directories(t / "steam/userdata");
  fs::create_directories(t / "pictures");
  test::write_file(t / "pictures/a.png", "");  // its size plays no part
  fs::create_directories(t / "parent/screenshots");
  test::write_file(t / "parent/screenshots/b.PNG", png());
  fs::create_directories(t / "userdata-link");
  // The link leads to a real userdata folder, yet the case expects Neither: a link below the given
  // folder is not followed, while the given folder itself may be one ("steam-link").
  link(t / "steam/userdata", t / "userdata-link/userdata");
  fs::create_directories(t / "shots-link");
  link(t / "parent/screenshots", t / "shots-link/screenshots");
  // Three things that must not make a picture folder: a folder with a picture's name, a file of
  // another type and a link to a real PNG.
  fs::create_directories(t / "only-others/x.jpg");
  test::write_file(t / "only-others/shot.webp", "RIFF");
  link(t / "pictures/a.png", t / "only-others/linked.png");
  test::write_file(t / "a file", "x");
  link(t / "steam", t / "steam-link");

  struct Case {
    const char* path;
    FolderKind::Kind kind;
    const char* folder;  // relative to `t`; empty: none
  } const cases[] = {
      {"steam", FolderKind::SteamFolder, "steam"},
      {"steam-link", FolderKind::SteamFolder, "steam-link"},  // the folder itself may be a link
      {"pictures", FolderKind::PictureFolder, "pictures"},
      {"parent", FolderKind::PictureFolder, "parent/screenshots"},
      {"userdata-link", FolderKind::Neither, ""},
      {"shots-link", FolderKind::Neither, ""},
      {"only-others", FolderKind::Neither, ""},
      {"a file", FolderKind::Neither, ""},
      {"missing", FolderKind::Neither, ""},
  };
  for (const auto& k : cases) {
    const FolderKind got = steam::classify_folder(t / k.path);
    EXPECT_EQ(got.kind, k.kind) << k.path;
    // For Neither the returned folder is left unchecked, so callers should look at the kind first.
    if (*k.folder) {
      // For "parent" this is the screenshots folder inside it, not the path that was passed in.
      EXPECT_EQ(got.folder, t / k.folder) << k.path;
    }
  }
}

TEST_F(SteamFolders, SetSteamFolderChecksAndStoresTheTextAsGiven) {
  const fs::path t = b.temp().path() / "choice";
  fs::create_directories(t / "empty");
  test::write_file(t / "file.png", png());
  fs::create_directories(t / "Steam/userdata");
  test::write_file(t / "holder/screenshots/one.png", png("one"));

  // A valid choice is stored first. Every refused call below must leave it untouched, which the
  // query after the loop checks.
  const std::string before = (t / "Steam").string();
  choose(t / "Steam");
  // The working folder holds a "Steam" too: a relative path is still no folder.
  const fs::path cwd = fs::current_path();
  // The working folder belongs to the whole process, so it is put back after the loop. EXPECT does
  // not leave the test on failure, so a failed case still reaches that line.
  fs::current_path(t);
  struct Case {
    json path;
    Texts refusal;
  } const cases[] = {
      {"Steam", kNoFolder},
      {"", kNoFolder},
      {(t / "missing").string(), kNoFolder},
      {(t / "file.png").string(), kNoFolder},
      {(t / "empty").string(), kNeither},
  };
  for (const auto& k : cases)
    EXPECT_EQ(refused_in_both([&] { return call("set_steam_folder", {{"path", k.path}}); }), k.refusal) << k.path;
  fs::current_path(cwd);
  EXPECT_EQ(text("SELECT value FROM settings WHERE key = 'steam.folder'"), before);

  // The folder as given, not its screenshots folder; the listing searches that.
  const std::string holder = (t / "holder").string() + "/";
  EXPECT_TRUE(ok_json(call("set_steam_folder", {{"path", holder}})).is_null());
  EXPECT_EQ(text("SELECT value FROM settings WHERE key = 'steam.folder'"), holder);
  auto l = listing(1);
  EXPECT_EQ(l["source"], "chosen");
  EXPECT_EQ(names(l), std::vector<std::string>{"one.png"});

  // A null path and a missing one both clear the choice. A folder is chosen anew in each round, as
  // otherwise the second round would find nothing to clear.
  for (json args : {json{{"path", nullptr}}, json::object()}) {
    choose(t / "Steam");
    EXPECT_TRUE(ok_json(call("set_steam_folder", args)).is_null());
    EXPECT_FALSE(text("SELECT value FROM settings WHERE key = 'steam.folder'"));
    EXPECT_EQ(listing(1)["source"], "auto");
  }
}

TEST_F(SteamFolders, TheChosenFolderOrTheFirstSteamRootWithUserdataIsSearched) {
  const fs::path t = b.temp().path() / "chosen";
  fs::create_directories(t / "Steam/userdata");
  test::write_file(t / "pics/a.png", png("a"));

  // Chosen folders: no accounts, emptied, deleted (the setting stays).
  choose(t / "Steam");
  // "found" speaks of the folder, not of shots: a userdata folder without a single account is
  // found and gives an empty list.
  EXPECT_EQ(listing(1), (json{{"source", "chosen"}, {"found", true}, {"truncated", false}, {"shots", json::array()}}));
  choose(t / "pics");
  fs::remove(t / "pics/a.png");
  // An empty folder would be refused as a new choice, but one that was emptied after it was chosen
  // still counts as found.
  EXPECT_EQ(listing(1)["found"], true);
  fs::remove_all(t / "pics");
  // A chosen folder that has gone does not fall back to the automatic search: the source stays
  // "chosen" and nothing is found.
  EXPECT_EQ(listing(1), (json{{"source", "chosen"}, {"found", false}, {"truncated", false}, {"shots", json::array()}}));
  EXPECT_EQ(text("SELECT value FROM settings WHERE key = 'steam.folder'"), (t / "pics").string());
  // Clears the choice, so that the rest of the test runs the automatic search.
  ok_json(call("set_steam_folder", {{"path", nullptr}}));

  // No Steam at all.
  EXPECT_EQ(listing(1), (json{{"source", "auto"}, {"found", false}, {"truncated", false}, {"shots", json::array()}}));

  // Each root alone is found, the Flatpak one too.
  for (const char* root : {".steam/root", ".steam/steam", ".local/share/Steam", test::kFlatpakSteam}) {
    // The home folder is emptied in each round, so that a root left from the round before cannot
    // answer for the one being tried.
    fs::remove_all(home());
    test::SteamTest::shot(account(home() / root, "7"), "alone.png", png(root));
    auto l = listing(1);
    EXPECT_EQ(l["source"], "auto") << root;
    ASSERT_EQ(names(l), std::vector<std::string>{"alone.png"}) << root;
    // The table keeps the path below the root that was searched, which is the path the shot is
    // later reached by.
    EXPECT_EQ(table_entry(l["shots"][0]["id"].get<std::string>())->path, account(home() / root, "7") / "alone.png");
  }

  // A root that links to a folder without userdata gives way to the next.
  fs::remove_all(home());
  fs::create_directories(home() / "elsewhere");
  // Both earlier roots exist but lead to a folder without userdata. If the search stopped at the
  // first root that exists, "real.png" would never be listed.
  link(home() / "elsewhere", home() / ".steam/root");
  link(home() / "elsewhere", home() / ".steam/steam");
  test::SteamTest::shot(account(steam(), "7"), "real.png", png());
  EXPECT_EQ(names(listing(1)), std::vector<std::string>{"real.png"});
}

TEST_F(SteamFolders, AccountsInByteOrderAndNoLinkIsFollowedOnTheWay) {
  account(steam(), "45");
  account(steam(), "123");
  // Each account from here on breaks the path at another point: 200 lacks the last folder, 300 is
  // itself a link, 400 has a link as its game folder and 500 is a file. Only 123 and 45 may
  // remain.
  fs::create_directories(steam() / "userdata/200/760/remote/578080");  // no screenshots folder
  link(steam() / "userdata/45", steam() / "userdata/300");
  fs::create_directories(steam() / "userdata/400/760/remote");
  link(steam() / "userdata/45/760/remote/578080", steam() / "userdata/400/760/remote/578080");
  test::write_file(steam() / "userdata/500", "a file");
  // Byte order puts "123" before "45", since '1' sorts before '4'; as numbers they would stand the
  // other way round.
  EXPECT_EQ(steam::screenshot_folders(steam()),
            (std::vector<fs::path>{account(steam(), "123"), account(steam(), "45")}));

  // Here userdata itself is the link, so even the complete accounts behind it give no folders.
  link(steam() / "userdata", home() / "other/userdata");
  EXPECT_TRUE(steam::screenshot_folders(home() / "other").empty());
}

TEST_F(SteamFolders, WhichFilesAreListedWithTheirTimesThumbnailsAndOrder) {
  const fs::path a = account(steam(), "123");
  const fs::path c = account(steam(), "45");
  // The name says 15 March and the file time 14 March, so the expected time shows which of the two
  // was used.
  shot(a, "20240315210745_1.jpg", jpeg("1"), kMarch14);
  shot(c, "20240315210745_2.jpg", jpeg("2"), kMarch14);
  shot(a, "20241315210745_1.jpg", jpeg("13"), kMarch14);  // month 13: the file time
  shot(a, "IMG_0001.PNG", png("img"), kMarch15 + 3600);
  shot(a, "SHOT.JPEG", jpeg("s"), kMarch15 - 60);
  shot(a, "shot.Png", png("p"), kMarch15 - 120);
  shot(a, "shot.webp", test::webp(), kMarch15);
  shot(a, ".png", png(), kMarch15);
  fs::create_directories(a / "x.jpg");
  shot(a, "empty.png", "", kMarch15);
  // 20 * 1024 * 1024 = 20,971,520 bytes is the largest size listed; the file with one byte more
  // must be missing from the list.
  test::SteamTest::sparse_png(a, "at-limit.png", 20'971'520);
  test::SteamTest::sparse_png(a, "over-limit.png", 20'971'521);
  set_mtime(a / "at-limit.png", kMarch14 - 86400, 500);
  link(a / "shot.Png", a / "linked.png");
  // Thumbnails: a real one, a link, a folder.
  shot(a / "thumbnails", "20240315210745_1.jpg", jpeg("t"));
  // A thumbnail has to be a regular file: neither this link nor the folder below may be taken for
  // one, although their names match a shot.
  link(a / "shot.Png", a / "thumbnails/shot.Png");
  fs::create_directories(a / "thumbnails/SHOT.JPEG");
  // The second account's thumbnail folder is a link: it has none.
  shot(b.temp().path() / "thumbs", "20240315210745_2.jpg", jpeg("t2"));
  link(b.temp().path() / "thumbs", c / "thumbnails");

  auto l = listing(1);
  // Newest first: 22:07:45, then two shots stamped 21:07:45, then 21:06:45 and 21:05:45, then 14
  // and 13 March. In the tie the "_2" shot of account 45 comes before the "_1" shot of account
  // 123.
  EXPECT_EQ(names(l), (std::vector<std::string>{"IMG_0001.PNG", "20240315210745_2.jpg", "20240315210745_1.jpg",
                                                "SHOT.JPEG", "shot.Png", "20241315210745_1.jpg", "at-limit.png"}));
  std::map<std::string, std::string> taken;
  for (const auto& s : l["shots"]) taken[s["name"].get<std::string>()] = s["takenAt"].get<std::string>();
  EXPECT_EQ(taken["20240315210745_1.jpg"], "2024-03-15T21:07:45");
  // The file times are expected here exactly as they read in UTC, so these values hold only while
  // the local time zone is UTC.
  EXPECT_EQ(taken["20241315210745_1.jpg"], "2024-03-14T21:07:45");
  EXPECT_EQ(taken["IMG_0001.PNG"], "2024-03-15T22:07:45");
  EXPECT_EQ(taken["at-limit.png"], "2024-03-13T21:07:45");

  std::map<std::string, SteamShot> by_name;
  for (const auto& s : l["shots"]) by_name[s["name"].get<std::string>()] = *table_entry(s["id"].get<std::string>());
  EXPECT_EQ(by_name["20240315210745_1.jpg"].thumbnail, a / "thumbnails/20240315210745_1.jpg");
  // Four different reasons for no thumbnail: a link, a folder, a thumbnails folder that is a link,
  // and no entry at all.
  for (const char* none : {"shot.Png", "SHOT.JPEG", "20240315210745_2.jpg", "IMG_0001.PNG"})
    EXPECT_FALSE(by_name[none].thumbnail) << none;
  EXPECT_EQ(by_name["at-limit.png"].size, 20'971'520u);
  EXPECT_EQ(by_name["at-limit.png"].taken.fraction, 5);  // 500 ns in steps of 100 ns
  EXPECT_EQ(by_name["shot.Png"].path, a / "shot.Png");
  EXPECT_EQ(table_size(), 7u);
}

TEST_F(SteamFolders, TheTakenTimeIsLocalTime) {
  // In a POSIX rule the sign is turned round: "CET-1" lies one hour east of UTC, so 21:07:45 UTC
  // becomes 22:07:45.
  test::EnvScope tz("TZ", "CET-1");  // a POSIX rule: no time zone files needed
  shot(account(steam(), "1"), "plain.png", png(), kMarch15);
  // Both files have the same file time, so the hour between them can come only from the stamp in
  // this name. It also puts the plain file first.
  shot(account(steam(), "1"), "20240315210745.png", png("stamped"), kMarch15);
  auto l = listing(1);
  EXPECT_EQ(l["shots"][0]["takenAt"], "2024-03-15T22:07:45");  // UTC+1
  EXPECT_EQ(l["shots"][1]["takenAt"], "2024-03-15T21:07:45");  // the name's stamp as it stands
}

TEST_F(SteamFolders, OnlyTheNewestFiveThousandAreListed) {
  const fs::path a = account(steam(), "1");
  for (int i = 0; i < 5000; ++i) {
    // The temporary stream is closed at the end of this statement. The time must be set after
    // that, or the write would replace it.
    std::ofstream(a / ("s" + std::to_string(i) + ".png")) << png();
    set_mtime(a / ("s" + std::to_string(i) + ".png"), kMarch15 + i, 0);
  }
  auto l = listing(1);
  // Exactly 5000 shots are still a complete list; "truncated" needs one more.
  EXPECT_EQ(l["truncated"], false);
  EXPECT_EQ(l["shots"].size(), 5000u);

  // File 5001 is older than the rest, so it is the one to drop out, and "s0.png" stays in the last
  // place, index 4999.
  std::ofstream(a / "oldest.png") << png();
  set_mtime(a / "oldest.png", kMarch14, 0);
  l = listing(1);
  EXPECT_EQ(l["truncated"], true);
  ASSERT_EQ(l["shots"].size(), 5000u);
  EXPECT_EQ(l["shots"][0]["name"], "s4999.png");
  EXPECT_EQ(l["shots"][4999]["name"], "s0.png");
  EXPECT_EQ(table_size(), 5000u);
}

TEST_F(SteamFolders, AlreadyAddedMeansTheSameBytesWhateverTheName) {
  const int64_t map = add_map("Alpha.pugc");
  const int64_t other = add_map("Beta.pugc");
  add(map, png("mine"));
  const fs::path a = account(steam(), "1");
  shot(a, "copy-of-mine.png", png("mine"), kMarch15);
  // "mind" is as long as "mine", so size alone cannot tell the two apart and the contents have to
  // be compared.
  shot(a, "same-size.png", png("mind"), kMarch15 - 1);
  shot(a, "other.png", png("other"), kMarch15 - 2);

  auto l = listing(map);
  std::vector<bool> added;
  for (const auto& s : l["shots"]) added.push_back(s["alreadyAdded"]);
  EXPECT_EQ(added, (std::vector<bool>{true, false, false}));
  // The ids stand for the paths; the table holds the latest listing only.
  auto l2 = listing(other);
  // The same file counts as added for one map and not for the other, because only the pictures of
  // the map asked for are looked at.
  EXPECT_EQ(l2["shots"][0]["alreadyAdded"], false);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(l2["shots"][i]["id"], l["shots"][i]["id"]);
  EXPECT_EQ(l["shots"][0]["id"], steam::shot_id(a / "copy-of-mine.png"));
  // Two listings of three shots leave three entries, not six, since the second listing takes the
  // place of the first.
  EXPECT_EQ(table_size(), 3u);
}

// rchar of /proc/self/io: the bytes this process has read so far.
uint64_t bytes_read() {
  // The file holds pairs of a name with a colon and a number. rchar counts what read calls
  // returned even when it came from the page cache, so a cached file cannot hide a read.
  std::ifstream in("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (in >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

TEST_F(SteamFolders, AShotIsReadOnlyWhenAPictureOfTheMapHasItsSize) {
  const int64_t map = add_map("Alpha.pugc");
  // Fifty small pictures, each one byte longer than the last, give the listing many sizes to
  // compare, none of them near that of a shot.
  for (int i = 0; i < 50; ++i) add(map, png(std::string(static_cast<std::size_t>(i + 1), 'p')));
  constexpr uint64_t kShot = 4u << 20;
  const fs::path a = account(steam(), "1");
  // The sizes run from 4,194,304 to 4,194,308 bytes, so a picture of kShot bytes later matches
  // "big0.png" alone.
  for (int i = 0; i < 5; ++i) test::SteamTest::sparse_png(a, "big" + std::to_string(i) + ".png", kShot + i);

  uint64_t before = bytes_read();
  listing(map);
  // An eighth of a shot is 524,288 bytes: room for the listing's own small reads, but too little
  // for even one whole shot.
  EXPECT_LT(bytes_read() - before, kShot / 8);

  // The measure works: one picture of a shot's size makes that shot read.
  test::SteamTest::sparse_png(b.temp().path(), "same-size.png", kShot);
  test::ok(screenshots::add_screenshot_from_file(db(), root(), map, b.temp().path() / "same-size.png",
                                                 db::ScreenshotOrigin::External));
  // Taken again because adding the picture may itself read the file, and those bytes must not
  // count for the listing.
  before = bytes_read();
  listing(map);
  EXPECT_GE(bytes_read() - before, kShot);
}

TEST_F(SteamFolders, AFailedListingLeavesTheTableAsItWas) {
  shot(account(steam(), "1"), "a.png", png());
  // Fills the table with one shot. After the failed call that entry must still be there, so ids
  // already handed out keep working.
  listing(1);
  db().poison_for_test();
  auto failed = call("list_steam_screenshots", {{"mapId", 1}});
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(table_size(), 1u);
}

}  // namespace
}  // namespace vantrel
