// Pairing a downloaded map file with its info file: by the CDN file id, by
// name, contradicting infos, and the version read from the main file.
#include <gtest/gtest.h>

#include "inbox/pairing.hpp"
#include "inbox/source.hpp"
#include "platform/files.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::pugc_info {
namespace {

using inbox::InfoFileEntry;

// Tests the steps that tie a download to its info file: cdn_file_id reads an id from the address,
// file_name_key reduces a name for comparison, and pair_info tries the id first and the name after
// it. entry() builds the info files to choose from. Its `url` goes into the page address, so
// entries with the same `url` count as infos of one page, and `mtime` then decides between them.
// The last test takes the address from a real file's attributes instead of a constant.
InfoFileEntry entry(std::string name, std::string url, std::vector<uint64_t> ids, std::vector<std::string> files,
                    int64_t mtime, std::optional<MainFile> main = std::nullopt) {
  InfoFileEntry e;
  e.filename = name;
  e.path = "/in/" + name;
  e.info.url = "https://www.curseforge.com/pubg-battlegrounds/custom-maps/" + url;
  e.info.title = url;
  e.info.file_ids = std::move(ids);
  e.info.file_names = std::move(files);
  e.info.main_file = std::move(main);
  e.modified_ms = mtime;
  return e;
}

const std::string kCdn = "https://edge.forgecdn.net/files/5123/456/Zombie Run.pugc";

// The id is the first number times 1000 plus the second, so 5123/56 gives 5123056 and not 512356.
// Both parts must be digits; ten digits in the first or four in the second are refused. The host
// must be forgecdn.net or a subdomain of it, which notforgecdn.net is not, although it ends in the
// same letters.
TEST(CdnFileId, Table) {
  struct Case {
    std::string url;
    std::optional<uint64_t> id;
  } cases[] = {
      {kCdn, 5123456},
      {"https://mediafilez.forgecdn.net/files/5123/56/x.pugc", 5123056},
      {"https://forgecdn.net/files/1/2", 1002},
      {"https://edge.forgecdn.net/files/1234567890/456/x.pugc", std::nullopt},  // ten digits
      {"https://edge.forgecdn.net/files/123456789/4567/x.pugc", std::nullopt},
      {"https://edge.forgecdn.net/files/12a/456/x.pugc", std::nullopt},
      {"https://edge.forgecdn.net/files/12//x.pugc", std::nullopt},
      {"https://notforgecdn.net/files/1/2/x.pugc", std::nullopt},
      {"https://www.curseforge.com/files/1/2/x.pugc", std::nullopt},
      {"ftp://edge.forgecdn.net/files/1/2/x.pugc", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(cdn_file_id(c.url), c.id) << c.url;
}

// The key drops outer blanks, the extension, the case and a trailing copy counter. "(2)" stays
// when nothing else would be left, and "(1234)" is too long to be a counter. A name without a stem
// gives an empty key, which pair_info does not match with anything.
TEST(FileNameKey, Table) {
  EXPECT_EQ(file_name_key("  Zombie Run (2).PUGC "), "zombie run");
  EXPECT_EQ(file_name_key("Zombie Run.pugc"), "zombie run");
  EXPECT_EQ(file_name_key("(2).pugc"), "(2)");
  EXPECT_EQ(file_name_key("Map (1234).pugc"), "map (1234)");
  EXPECT_EQ(file_name_key(" .pugc"), "");
}

TEST(PairInfo, Cases) {
  // Carries the id that kCdn yields and a label whose leading "v" is dropped in the result. In a
  // match by name the main file's name decides instead: "zombie run (1).pugc" has the key of the
  // download and gives 3.1, while "Other.pugc" gives no version.
  const MainFile main{5123456, "v1.2.10", std::nullopt};
  struct Case {
    const char* what;
    std::string file;
    std::optional<std::string> url;
    // Infos of one page are ranked by time, then by file name, then by position. With three times
    // of 5 and the names b, a, b, index 2 wins. Infos of different pages contradict each other and
    // give no pair, even when one of them also lists the file's name.
    std::vector<InfoFileEntry> entries;
    // The first field is an index into `entries`; an empty value means that no info belongs to the
    // file.
    std::optional<InfoPair> want;
  } cases[] = {
      {"by file id, the version from the main file",
       "whatever.pugc", kCdn, {entry("a", "zombie", {5123456}, {}, 1, main)},
       InfoPair{0, MatchedBy::FileId, "1.2.10"}},
      {"file id in two infos of different pages: none, names not tried",
       "Zombie Run.pugc", kCdn,
       {entry("a", "zombie", {5123456}, {"Zombie Run.pugc"}, 1), entry("b", "other", {5123456}, {}, 2)},
       std::nullopt},
      {"file id in two infos of one page: the newer",
       "x.pugc", kCdn, {entry("a", "zombie", {5123456}, {}, 5), entry("b", "zombie", {5123456}, {}, 2)},
       InfoPair{0, MatchedBy::FileId, std::nullopt}},
      {"equal times: the greater name, then the later",
       "x.pugc", kCdn,
       {entry("b", "zombie", {5123456}, {}, 5), entry("a", "zombie", {5123456}, {}, 5),
        entry("b", "zombie", {5123456}, {}, 5)},
       InfoPair{2, MatchedBy::FileId, std::nullopt}},
      {"no info holds the id: by name with copy counter and capital extension",
       "Zombie Run (2).PUGC", kCdn, {entry("a", "zombie", {99}, {"zombie run.pugc"}, 1)},
       InfoPair{0, MatchedBy::FileName, std::nullopt}},
      {"ten digits on the CDN: by name only",
       "Zombie Run.pugc", "https://edge.forgecdn.net/files/5123456789/456/Zombie Run.pugc",
       {entry("a", "zombie", {5123456789456}, {"Zombie Run.pugc"}, 1)},
       InfoPair{0, MatchedBy::FileName, std::nullopt}},
      {"by name, two pages: none",
       "Zombie Run.pugc", std::nullopt,
       {entry("a", "zombie", {}, {"Zombie Run.pugc"}, 1), entry("b", "other", {}, {"zombie run.pugc"}, 1)},
       std::nullopt},
      {"by name, version when the main file's name has the key",
       "Zombie Run.pugc", std::nullopt,
       {entry("a", "zombie", {}, {"Zombie Run.pugc"}, 1, MainFile{7, "V.3.1", "zombie run (1).pugc"})},
       InfoPair{0, MatchedBy::FileName, "3.1"}},
      {"by name, the main file another one: no version",
       "Zombie Run.pugc", std::nullopt,
       {entry("a", "zombie", {}, {"Zombie Run.pugc"}, 1, MainFile{7, "1.0", "Other.pugc"})},
       InfoPair{0, MatchedBy::FileName, std::nullopt}},
      {"nothing fits", "Zombie Run.pugc", std::nullopt, {entry("a", "zombie", {1}, {"Other.pugc"}, 1)},
       std::nullopt},
      {"an empty key", ".pugc", std::nullopt, {entry("a", "zombie", {}, {".pugc"}, 1)}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(pair_info(c.file, c.url, c.entries), c.want) << c.what;
}

// A version has one to four numeric parts. Seven digits in a row, an empty part or any further
// word make the label unusable.
TEST(PairInfo, VersionFromTheLabel) {
  struct Case {
    std::string label;
    std::optional<std::string> version;
  } cases[] = {
      {"v1.2.10", "1.2.10"}, {" V.2 ", "2"},       {"1.0.0.0", "1.0.0.0"}, {"1.0.0.0.0", std::nullopt},
      {"1..2", std::nullopt}, {"1.2 beta", std::nullopt}, {"1234567", std::nullopt}, {"v", std::nullopt},
  };
  for (const auto& c : cases) {
    auto p = pair_info("x.pugc", kCdn, {entry("a", "z", {5123456}, {}, 1, MainFile{5123456, c.label, std::nullopt})});
    // A label without a version does not cost the pair: the info still belongs to the file.
    ASSERT_TRUE(p) << c.label;
    EXPECT_EQ(p->version, c.version) << c.label;
  }
}

TEST(PairInfo, TheDownloadAddressFromTheFilesOrigin) {
  test::TempDir t;
  auto file = t / "renamed.pugc";
  test::write_file(file, "x");
  // The query after the file name must not disturb the reading of the id. The skip also leaves the
  // test, so the lines below run with the attribute in place.
  if (!platform::write_download_origin(file, {kCdn + "?token=1", std::nullopt}).ok())
    GTEST_SKIP() << "no user attributes on this file system";
  auto origin = source::read_zone_identifier(file);
  ASSERT_TRUE(origin);
  // The entry lists no file names, so the id from the stored address is the one way to this pair.
  auto p = pair_info("renamed.pugc", origin->download_url, {entry("a", "zombie", {5123456}, {}, 1)});
  EXPECT_EQ(p, (InfoPair{0, MatchedBy::FileId, std::nullopt}));
}

}  // namespace
}  // namespace vantrel::pugc_info
