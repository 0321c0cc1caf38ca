// Copying dropped files into the inbox: the name chain, the content check,
// the refusals, and that a failed copy leaves nothing behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "core/language.hpp"
#include "inbox/folders.hpp"
#include "inbox/import.hpp"
#include "platform/fault_injection.hpp"
#include "platform/files.hpp"
#include "support/bridge_fixture.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::inbox {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The tests call import_into_inbox directly, without the bridge. The inbox and the source folder
// sit side by side in one temp folder, so a check on the inbox does not see the dropped files.
class Import : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(inbox);
    fs::create_directories(src);
  }
  void TearDown() override { set_lang(Lang::De); }

  // Returns the path so that a file can be created right inside the list handed to run().
  fs::path put(const fs::path& p, const std::string& bytes) {
    test::write_file(p, bytes);
    return p;
  }
  // An error of the whole call fails the test here, and the empty result lets the remaining checks
  // run. Trouble with a single file is no such error; it arrives in skipped.
  ImportResult run(const std::vector<fs::path>& paths) {
    auto r = import_into_inbox(inbox, paths);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().debug());
    return r.ok() ? *r : ImportResult{};
  }
  // "name:reason" per skipped element.
  static std::vector<std::string> skips(const ImportResult& r) {
    std::vector<std::string> out;
    // The detail text is left out, because it depends on the language; tests that care about it
    // read it from the result.
    for (const auto& s : r.skipped) out.push_back(s.name + ":" + skip_reason_name(s.reason));
    return out;
  }
  using Names = std::vector<std::string>;

  // t has to stay above inbox and src: members are initialised in declaration order, and both
  // paths are built from it.
  test::TempDir t;
  fs::path inbox = t / "inbox", src = t / "drop";
};

TEST_F(Import, NameChainAndContentCheck) {
  auto map = put(src / "map.pugc", "new bytes");
  // Other bytes under the name: the next name.
  put(inbox / "map.pugc", "old bytes");
  // The first pass finds map.pugc taken by other bytes and copies to map (2).pugc. The second
  // walks the same chain, meets its own bytes at (2) and stops there.
  auto r = run({map, map});
  EXPECT_EQ(r.copied, Names{"map (2).pugc"});
  // The name reported is that of the dropped file, not of the copy it matched.
  EXPECT_EQ(skips(r), Names{"map.pugc:alreadyThere"});  // the same file again
  EXPECT_EQ(test::read_file(inbox / "map (2).pugc"), "new bytes");
  EXPECT_EQ(test::read_file(inbox / "map.pugc"), "old bytes");
  EXPECT_EQ(test::read_file(map), "new bytes");

  // Same bytes under the name: nothing to do.
  r = run({put(src / "twin/map (2).pugc", "new bytes")});
  EXPECT_EQ(skips(r), Names{"map (2).pugc:alreadyThere"});
  EXPECT_EQ(test::file_names_in(inbox), (Names{"map (2).pugc", "map.pugc"}));
}

TEST_F(Import, OnlyTheChainUpToAFreeNameIsCompared) {
  // map.pugc is free, so the copy goes there although map (2).pugc holds the same bytes.
  put(inbox / "map (2).pugc", "same");
  auto r = run({put(src / "map.pugc", "same")});
  EXPECT_EQ(r.copied, Names{"map.pugc"});
  // Same length, other bytes in the last block: a different file.
  put(inbox / "big.pugc", std::string(3 << 20, 'a') + "b");
  // Both files have 3145729 bytes and differ only in the last one, so neither the size nor a look
  // at the beginning can tell them apart.
  r = run({put(src / "big.pugc", std::string(3 << 20, 'a') + "c")});
  EXPECT_EQ(r.copied, Names{"big (2).pugc"});
  // A name without extension gets its counter at the end.
  r = run({put(src / "pugc-info-x.JSON", "{}"), put(src / "b/pugc-info-x.JSON", "{ }")});
  // The counter goes in front of the extension, and the upper-case .JSON is accepted and kept as
  // it is.
  EXPECT_EQ(r.copied, (Names{"pugc-info-x.JSON", "pugc-info-x (2).JSON"}));
}

TEST_F(Import, WhatIsNotTaken) {
  fs::create_directories(src / "folder.pugc");
  // Nine paths go in: one is copied, eight are skipped and reported in input order. In the last
  // one, a call that stopped at the NUL would find the real Map.PUGC; it must count as not found
  // under its full name.
  auto r = run({put(src / "readme", "x"), put(src / ".pugc", "x"), put(src / "notes.json", "x"), src / "folder.pugc",
                src / "gone.pugc", put(inbox / "Any Name.pugc", "x"), put(src / "Map.PUGC", "x"), fs::path("/"),
                fs::path((src / "Map.PUGC").string() + std::string("\0x.pugc", 7))});
  EXPECT_EQ(r.copied, Names{"Map.PUGC"});
  EXPECT_EQ(skips(r), (Names{"readme:notAMap", ".pugc:notAMap", "notes.json:notAMap", "folder.pugc:notAMap",
                             "gone.pugc:notFound", "Any Name.pugc:alreadyThere", "/:notAMap",
                             std::string("Map.PUGC\0x.pugc", 15) + ":notFound"}));
  // An empty drop is a success with nothing in it, not an error.
  EXPECT_TRUE(run({}).copied.empty());
  EXPECT_TRUE(run({}).skipped.empty());
}

TEST_F(Import, AFileLargerThanAnyMapIsRefusedBeforeTheCopy) {
  set_lang(Lang::En);
  auto huge = put(src / "huge.pugc", "head");
  // One byte over the limit. The 64-bit type is needed, since 4 << 30 does not fit in a 32-bit
  // int.
  fs::resize_file(huge, (uint64_t{4} << 30) + 1);  // sparse: no disk taken
  auto largest = put(src / "largest.pugc", "head");
  fs::resize_file(largest, uint64_t{4} << 30);
  platform::testing::FailureScope scope;
  // The fault hits the next read, so the order in run() matters: huge must be turned away before
  // it is read. If it were read, it would use up the fault and carry the I/O message instead of
  // the size one.
  platform::testing::fail_next(platform::testing::Op::Read, EIO);  // the copy of the largest one stops early
  auto r = run({huge, largest});
  ASSERT_EQ(r.skipped.size(), 2u);
  EXPECT_EQ(skips(r), (Names{"huge.pugc:failed", "largest.pugc:failed"}));
  EXPECT_EQ(r.skipped[0].detail, "The file is larger than 4 GiB — no map file is that large.");
  EXPECT_NE(r.skipped[1].detail, r.skipped[0].detail);  // 4 GiB itself is copied (here: tried)
  EXPECT_TRUE(test::file_names_in(inbox).empty());
}

TEST_F(Import, NamesTakenByLinksFifosAndFoldersAreOtherFiles) {
  auto map = put(src / "map.pugc", "bytes");
  fs::create_symlink(map, inbox / "map.pugc");  // would read as the same bytes if followed
  // Opening a FIFO that has no writer blocks, so a taken name has to be judged by its file type
  // before its bytes are compared.
  ASSERT_EQ(::mkfifo((inbox / "map (2).pugc").c_str(), 0600), 0);
  fs::create_directories(inbox / "map (3).pugc");
  auto r = run({map});
  EXPECT_EQ(r.copied, Names{"map (4).pugc"});
  // The link must survive as a link, neither replaced nor written through.
  EXPECT_TRUE(fs::is_symlink(inbox / "map.pugc"));
}

TEST_F(Import, NoFreeNameIsAFailureWithItsMessage) {
  auto map = put(src / "map.pugc", "mine");
  put(inbox / "map.pugc", "other");
  // Together with map.pugc this takes 999 names, the whole chain. The bytes differ from the
  // source, so no entry can end the search as alreadyThere.
  for (int n = 2; n <= 999; ++n) put(inbox / ("map (" + std::to_string(n) + ").pugc"), "other");
  for (auto [lang, text] : {std::pair{Lang::De, "Kein freier Name für map.pugc im Inbox-Ordner"},
                            std::pair{Lang::En, "No free name for map.pugc in the Inbox folder"}}) {
    // The detail is worded when the import runs, so the language has to be set before run().
    set_lang(lang);
    auto r = run({map});
    ASSERT_EQ(r.skipped.size(), 1u);
    EXPECT_EQ(r.skipped[0].reason, SkipReason::Failed);
    EXPECT_EQ(r.skipped[0].detail, text);
  }
}

TEST_F(Import, AFullDriveLeavesNothingBehind) {
  auto map = put(src / "map.pugc", std::string(100000, 'm'));
  for (auto [lang, text] : {std::pair{Lang::De, "Auf dem Laufwerk ist kein Platz mehr."},
                            std::pair{Lang::En, "The drive is full."}}) {
    set_lang(lang);
    // Declared inside the loop, so each language starts with a fresh scope and its own armed
    // fault.
    platform::testing::FailureScope scope;
    platform::testing::fail_next(platform::testing::Op::Write, ENOSPC);
    auto r = run({map});
    EXPECT_TRUE(r.copied.empty());
    ASSERT_EQ(r.skipped.size(), 1u);
    EXPECT_EQ(r.skipped[0].reason, SkipReason::Failed);
    EXPECT_EQ(r.skipped[0].detail, text);
    // is_empty also counts hidden entries, so a leftover temporary file of whatever name would
    // fail here.
    EXPECT_TRUE(fs::is_empty(inbox)) << "no temporary file, nothing under the name";
    EXPECT_EQ(test::read_file(map), std::string(100000, 'm'));
  }
}

TEST_F(Import, TheCopyKeepsTheDownloadOrigin) {
  auto map = put(src / "map.pugc", "x");
  // User attributes depend on the file system below the temp folder; without them there is nothing
  // to carry over, and the test is skipped.
  if (!platform::write_download_origin(map, {"https://edge.forgecdn.net/f/map.pugc", "https://www.curseforge.com/p"})
           .ok())
    GTEST_SKIP() << "no user attributes on this file system";
  ASSERT_EQ(run({map}).copied, Names{"map.pugc"});
  // Read from the copy, so the attributes must have travelled along with the bytes.
  auto origin = platform::read_download_origin(inbox / "map.pugc");
  EXPECT_EQ(origin.url, "https://edge.forgecdn.net/f/map.pugc");
  EXPECT_EQ(origin.referrer, "https://www.curseforge.com/p");
}

TEST(ImportCommand, ResultShapeAndFolderRefusal) {
  test::BridgeFixture b;
  const fs::path inbox = b.temp() / "in";
  ::setenv(kInboxFolderVar, inbox.c_str(), 1);
  test::write_file(b.temp() / "x/a.pugc", "a");
  // Two plain strings in the inner braces become a JSON array; the outer pair becomes the object
  // with the key paths.
  json args = {{"paths", {(b.temp() / "x/a.pugc").string(), (b.temp() / "x/none.pugc").string()}}};

  auto missing = b.call("import_into_inbox", args);
  // A missing folder refuses the whole command, unlike a missing file, which is only listed as
  // skipped further down.
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(json::parse(missing.body), "Inbox-Ordner nicht gefunden: " + inbox.string());
  EXPECT_FALSE(fs::exists(inbox)) << "the folder is never created";

  fs::create_directories(inbox);
  // The comparison is exact: an entry skipped as notFound carries a name and a reason, and no
  // detail key.
  EXPECT_EQ(b.call_json("import_into_inbox", args),
            json::parse(R"({"copied":["a.pugc"],"skipped":[{"name":"none.pugc","reason":"notFound"}]})"));
  ::unsetenv(kInboxFolderVar);
}

}  // namespace
}  // namespace vantrel::inbox
