// Collection files in the inbox: which names are listed, what the summary
// cache spares and when it reads afresh, the order, and the look into one
// file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "collections/collection_fixture.hpp"
#include "collections/collection_store.hpp"
#include "collections/commands.hpp"
#include "collections/inbox_collections.hpp"
#include "core/app_state.hpp"
#include "platform/files.hpp"
#include "support/catalog_test.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using collection::InboxCollection;
using collection::SummaryCache;
using test::ok;

// The maps are copies of the base manifest's first one and get the keys m1, m2 and so on, because
// a repeated key would have the whole collection refused.
std::string collection_bytes(const std::string& id, const std::string& title, int maps = 1) {
  auto m = test::base_manifest();
  m["id"] = id;
  m["title"] = title;
  m["sender"] = "Mara";
  auto one = m["maps"][0];
  m["maps"] = nlohmann::ordered_json::array();
  for (int i = 0; i < maps; ++i) {
    one["key"] = "m" + std::to_string(i + 1);
    m["maps"].push_back(one);
  }
  return test::collection_zip(m.dump());
}

// Sets a file's modification time (seconds since 1970, may be negative).
void set_mtime(const fs::path& p, int64_t seconds, long nanos = 0) {
  // Sets access and modification time alike. The ASSERT leaves only this helper, so a calling test
  // goes on after a failure.
  struct timespec times[2] = {{seconds, nanos}, {seconds, nanos}};
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << p;
}

// Each test gets a new folder and a new cache, so cache.reads() counts from zero and adds up over
// all list() calls within one test.
class InboxCollections : public test::CatalogTest {
 protected:
  void SetUp() override {
    CatalogTest::SetUp();
    set_lang(Lang::De);
    fs::create_directories(inbox);
  }
  // The time is set after writing, since writing would change it. The fixed default keeps order
  // and cache hits independent of the clock.
  fs::path put(const std::string& name, const std::string& bytes, int64_t mtime = 1'700'000'000) {
    auto p = inbox / name;
    test::write_file(p, bytes);
    set_mtime(p, mtime);
    return p;
  }
  std::vector<InboxCollection> list() {
    return ok(collection::list_inbox_collections(*db, {{inbox::FolderKind::Downloads, inbox}}, cache));
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& c : list()) out.push_back(c.filename);
    return out;
  }
  fs::path inbox = dir.path() / "Downloads";
  SummaryCache cache;
};

// The times 5 and 4 fix the order of the two names expected. "x..vantrel" counts because "x."
// stands before the ending, while ".vantrel" has nothing before it and is left out.
TEST_F(InboxCollections, OnlyRegularFilesEndingInVantrelInAnyCaseAreListed) {
  const std::string good = collection_bytes("c-1", "Abend");
  put("Upper.VANTREL", good, 5);
  put("x..vantrel", good, 4);
  put(".vantrel", good);
  put("a.vantrel.zip", good);
  put("plain", good);
  fs::create_directory(inbox / "folder.vantrel");
  fs::create_symlink(inbox / "Upper.VANTREL", inbox / "link.vantrel");
  ASSERT_EQ(::mkfifo((inbox / "pipe.vantrel").c_str(), 0600), 0);
  // A name the interface could not send back: left out.
  put(std::string("bad\xff.vantrel"), good);
  EXPECT_EQ(names(), (std::vector<std::string>{"Upper.VANTREL", "x..vantrel"}));
  EXPECT_EQ(cache.reads(), 2u) << "neither the link, the FIFO nor the folder was opened";
}

TEST_F(InboxCollections, AnEntryCarriesTheFileAndItsSummaryOrTheReadersMessage) {
  auto p = put("good.vantrel", collection_bytes("c-1", "Abend", 3), 1'700'000'000);
  // The nanoseconds are cut to milliseconds, not rounded: 987'654'321 gives 987 in the expected
  // value below, where rounding would give 988.
  set_mtime(p, 1'700'000'000, 987'654'321);
  put("broken.vantrel", "not a zip", 10);
  auto l = list();
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0].path, (inbox / "good.vantrel").string());
  EXPECT_EQ(l[0].size, fs::file_size(p));
  EXPECT_EQ(l[0].modified, 1'700'000'000'987);
  EXPECT_EQ(l[0].title, "Abend");
  EXPECT_EQ(l[0].sender, "Mara");
  EXPECT_EQ(l[0].maps, 3u);
  EXPECT_FALSE(l[0].known);
  EXPECT_EQ(l[0].error, std::nullopt);
  EXPECT_EQ(l[1].filename, "broken.vantrel");
  // A file that can't be read is still listed, with its message in place of a title and with zero
  // maps.
  EXPECT_EQ(l[1].title, std::nullopt);
  EXPECT_EQ(l[1].maps, 0u);
  EXPECT_EQ(l[1].error, "Das ist keine Vantrel-Sammlung, oder die Datei ist beschädigt.");
}

TEST_F(InboxCollections, AFileIsReadAgainOnlyWhenItsSizeOrTimeChanged) {
  auto p = put("c.vantrel", collection_bytes("c-1", "Eins"), 100);
  EXPECT_EQ(list()[0].title, "Eins");
  EXPECT_EQ(list()[0].title, "Eins");
  EXPECT_EQ(cache.reads(), 1u);

  // Same size and time, other content: the old summary stays.
  test::write_file(p, std::string(fs::file_size(p), 'x'));
  // Putting the old time back makes size and time equal to the cached ones, so the 'x' bytes go
  // unnoticed. The cache does not look at content.
  set_mtime(p, 100);
  EXPECT_EQ(list()[0].title, "Eins");
  EXPECT_EQ(cache.reads(), 1u);

  // Only the time differs now, which is enough for the second read. The third comes further down
  // from a longer title at the same time 101.
  set_mtime(p, 101);
  EXPECT_EQ(list()[0].error, "Das ist keine Vantrel-Sammlung, oder die Datei ist beschädigt.");
  test::write_file(p, collection_bytes("c-1", "Dreiundzwanzig"));
  set_mtime(p, 101);
  EXPECT_EQ(list()[0].title, "Dreiundzwanzig") << "another size";
  EXPECT_EQ(cache.reads(), 3u);
}

TEST_F(InboxCollections, BeyondTwoHundredEntriesTheCacheIsEmptiedBeforeTheNextOne) {
  // Path and size stay the same and only the last argument changes, which gives 201 separate
  // entries. A file that doesn't exist is cached and counted as a read too.
  for (int i = 0; i <= 200; ++i) cache.lookup_or_read(dir.path() / "gone.vantrel", 1, i);
  EXPECT_EQ(cache.size(), 201u);
  put("c.vantrel", collection_bytes("c-1", "Eins"));
  EXPECT_EQ(list().size(), 1u);
  // The cache held 201 entries, more than 200, so it was emptied before this file went in: one is
  // left, not 202.
  EXPECT_EQ(cache.size(), 1u);
  list();
  EXPECT_EQ(cache.size(), 1u);
  // 201 lookups of the missing file and one read of c.vantrel; the second listing came from the
  // cache.
  EXPECT_EQ(cache.reads(), 202u);
}

// Whether a collection is known changes when it is received, not when its file changes. A cached
// answer would stay false here, as size and time are the same in both listings.
TEST_F(InboxCollections, KnownIsWorkedOutOnEveryListingWithoutReadingAgain) {
  auto file = put("c.vantrel", collection_bytes("c-1", "Eins"));
  EXPECT_FALSE(list()[0].known);
  ok(collection_store::receive(*db, file, dir.path() / "collections", false));
  EXPECT_TRUE(list()[0].known);
  EXPECT_EQ(cache.reads(), 1u);
}

TEST_F(InboxCollections, NewestFirstEqualTimesInListingOrderBefore1970Last) {
  const std::string good = collection_bytes("c-1", "Eins");
  put("old.vantrel", good, -86'400);
  put("b.vantrel", good, 200);
  put("a.vantrel", good, 200);
  put("c.vantrel", good, 200);
  put("new.vantrel", good, 300);
  // Folder order depends on the file system, so the test asks list_folder for it instead of
  // assuming one for the three files of equal time.
  std::vector<std::string> listing_order;
  auto entries = platform::list_folder(inbox);
  ASSERT_TRUE(entries);
  for (const auto& e : *entries)
    if (e.name == "a.vantrel" || e.name == "b.vantrel" || e.name == "c.vantrel") listing_order.push_back(e.name);
  auto l = list();
  ASSERT_EQ(l.size(), 5u);
  EXPECT_EQ(l[0].filename, "new.vantrel");
  EXPECT_EQ((std::vector<std::string>{l[1].filename, l[2].filename, l[3].filename}), listing_order);
  EXPECT_EQ(l[4].filename, "old.vantrel");
  // The file's time is one day before 1970, -86'400 seconds, and is reported as 0 instead of a
  // negative number.
  EXPECT_EQ(l[4].modified, 0);
}

TEST_F(InboxCollections, AMissingFolderGivesAnEmptyList) {
  fs::remove_all(inbox);
  EXPECT_TRUE(list().empty());
}

// The cache keeps the finished text, not the kind of error, so a change of language reaches only
// files read after it.
TEST_F(InboxCollections, ABrokenFilesTextStaysInTheLanguageOfItsFirstRead) {
  put("broken.vantrel", "not a zip");
  EXPECT_EQ(list()[0].error, "Das ist keine Vantrel-Sammlung, oder die Datei ist beschädigt.");
  set_lang(Lang::En);
  EXPECT_EQ(list()[0].error, "Das ist keine Vantrel-Sammlung, oder die Datei ist beschädigt.");
  // Time 1 is older than the default of put, which places this file second, at index 1.
  put("later.vantrel", "not a zip either", 1);
  EXPECT_EQ(list()[1].error, "This is not a Vantrel collection, or the file is damaged.");
}

TEST_F(InboxCollections, InspectionGivesTheHeaderOrTheReadersMessage) {
  AppState state;
  auto m = test::base_manifest();
  m["playlists"] = {{{"name", "Abends"}, {"favorites", false}, {"themeCategory", nullptr}, {"maps", {"m1"}}}};
  m["maps"][0]["sourceUrl"] = "javascript:alert(1)";
  // The inbox list goes by the ending, but the look into one file does not: a collection named
  // .zip is read all the same.
  auto file = put("any name.zip", test::collection_zip(m.dump()));
  auto call = [&](const fs::path& p) {
    return collection::commands::inspect_collection(state, command::Args("inspect_collection", {{"path", p}}));
  };
  auto header = ok(call(file));
  // Comparing the dumped text also fixes the order of the members. The javascript link does not
  // refuse the file; it only leaves an invalidLink warning naming the map.
  EXPECT_EQ(header.dump(),
            R"({"id":"c-1","title":"Title","sender":null,"createdAt":"2025-03-01T14:05:09Z","scope":"playlists",)"
            R"("maps":1,"playlists":["Abends"],"images":0,"warnings":[{"kind":"invalidLink","map":"Map"}]})");
  auto other = put("notes.txt", "hello");
  EXPECT_EQ(test::refusal([&] { return call(other); }),
            (test::Texts{"Das ist keine Vantrel-Sammlung, oder die Datei ist beschädigt.",
                         "This is not a Vantrel collection, or the file is damaged."}));
}

}  // namespace
}  // namespace vantrel
