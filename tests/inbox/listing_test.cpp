// The inbox listing over temporary inbox and UGC folders, with a catalog
// written through the map and version writes: what counts as a map file,
// what the library knows of each, copies, pairing, collection items and the
// hash cache.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>

#include "db/map_writes.hpp"
#include "db/versions.hpp"
#include "inbox/info_doc.hpp"
#include "inbox/listing.hpp"
#include "library/hash.hpp"
#include "platform/fault_injection.hpp"
#include "platform/files.hpp"
#include "support/catalog_test.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::inbox {
namespace {

namespace fs = std::filesystem;
using test::ok;
using Names = std::vector<std::string>;

// Runs list_inbox_files over a real temporary folder and catalog database and checks the entries
// it returns. A test puts files in the inbox with drop(), records library state with map(),
// replace_file() or raw sql(), then calls list() and looks entries up by name. The database and
// the hash cache are members shared by all calls within one test, so a second list() works with
// what the first one cached, and some tests rely on that. gtest builds a new fixture for each
// test, so nothing carries over between them.
class Listing : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(inbox);
    db = ok(db::Db::open(t / "catalog.db"));
  }
  // A map whose current file holds `bytes`.
  int64_t map(const std::string& filename, const std::string& bytes) {
    // The guard lives to the end of the function, so the map row and its first version are written
    // under one lock.
    auto g = ok(db->lock());
    int64_t id = ok(db::upsert_map_by_filename(g.conn(), filename, std::nullopt, std::nullopt, std::nullopt,
                                               std::nullopt, static_cast<int64_t>(bytes.size())));
    current(g.conn(), id, bytes);
    return id;
  }
  // The map's current file becomes `bytes`; the one before becomes an older version.
  void current(db::Conn& c, int64_t id, const std::string& bytes, const std::string& label = "1.0") {
    // Works on a connection whose lock the caller already holds, so a test can record several
    // versions under one lock. The hash comes from the bytes themselves, so a dropped file with
    // equal content matches this version by hash.
    db::CurrentFileInfo info;
    info.file_hash = hash::sha256_hex(bytes);
    info.file_size = static_cast<int64_t>(bytes.size());
    info.version_label = label;
    ok(db::sync_current_version(c, id, info));
  }
  // Takes the lock for a single version; code that already holds a guard calls current() directly.
  void replace_file(int64_t id, const std::string& bytes, const std::string& label) {
    auto g = ok(db->lock());
    current(g.conn(), id, bytes, label);
  }
  // Sets up states that have no helper here, such as a trashed status, a variant label or
  // collection rows.
  void sql(const std::string& statement) {
    auto g = ok(db->lock());
    ok(g.conn().exec(statement));
  }
  // Without mtime_s the file keeps the time of its writing, so tests about copies and the cache
  // pass a fixed second to make the result repeatable.
  fs::path drop(const std::string& name, const std::string& bytes, std::optional<int64_t> mtime_s = std::nullopt) {
    test::write_file(inbox / name, bytes);
    if (mtime_s) set_time(inbox / name, *mtime_s);
    return inbox / name;
  }
  // The seconds count from the Unix epoch. The file clock may use another epoch, hence from_sys.
  static void set_time(const fs::path& p, int64_t seconds) {
    fs::last_write_time(p, fs::file_time_type::clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{seconds}}));
  }
  // Passes the same cache on each call, so a repeated listing may answer a hash without reading
  // the file.
  std::vector<InboxFile> list() { return ok(list_inbox_files(*db, cache, {InboxFolder{FolderKind::Downloads, inbox}})); }
  // Keeps the order of the listing, so comparing the result checks the sorting as well as the
  // membership.
  static Names names(const std::vector<InboxFile>& files) {
    Names out;
    for (const auto& f : files) out.push_back(f.filename);
    return out;
  }
  // The result points into `files`, so a test that holds on to it must keep the vector in a
  // variable. A missing name throws, which fails the test with that name instead of handing back
  // an empty entry.
  static const InboxFile& file(const std::vector<InboxFile>& files, const std::string& name) {
    for (const auto& f : files)
      if (f.filename == name) return f;
    throw std::runtime_error("not listed: " + name);
  }

  // Declared first because `inbox` is built from it, and because members are destroyed in reverse
  // order: the database goes before the folder it lies in.
  test::TempDir t;
  fs::path inbox = t / "inbox";
  std::unique_ptr<db::Db> db;
  InboxHashCache cache;
};

TEST_F(Listing, WhatCountsAsAMapFile) {
  EXPECT_TRUE(list().empty());
  drop("B.PUGC", "b");
  drop("a.pugc", "a");
  drop("x.pugc.txt", "x");
  // A name that is the extension alone has nothing before the dot and does not count.
  drop(".pugc", "x");
  // A folder does not count, whatever its name, and the next file shows that subfolders are not
  // searched.
  fs::create_directories(inbox / "dir.pugc");
  drop("sub/inner.pugc", "x");
  // A map file is held back while a file of the same name plus .part or .crdownload lies beside
  // it, since the download is still running. Once that partner is gone, the next listing shows the
  // file.
  drop("loading.pugc", "x");
  drop("loading.pugc.part", "");
  drop("chrome.pugc", "x");
  drop("chrome.pugc.crdownload", "");
  // 'B' is 0x42 and 'a' is 0x61, so the capital name comes first. The capital extension counts
  // too.
  EXPECT_EQ(names(list()), (Names{"B.PUGC", "a.pugc"}));  // byte order
  fs::remove(inbox / "loading.pugc.part");
  EXPECT_EQ(names(list()), (Names{"B.PUGC", "a.pugc", "loading.pugc"}));
  // A folder that does not exist gives an empty list, not an error.
  EXPECT_TRUE(ok(list_inbox_files(*db, cache, {InboxFolder{FolderKind::Downloads, t / "missing"}})).empty());
}

// Opening a fifo with no writer can block and reading /dev/zero does not end, so a listing that
// opened these entries would hang here instead of failing an expectation.
TEST_F(Listing, HostileEntriesAreNeverOpened) {
  test::write_file(t / "outside.pugc", "secret");
  // The link is left out although its target is an ordinary file with the right extension.
  fs::create_symlink(t / "outside.pugc", inbox / "link.pugc");
  fs::create_symlink("/dev/zero", inbox / "zero.pugc");
  ASSERT_EQ(::mkfifo((inbox / "fifo.pugc").c_str(), 0600), 0);
  int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sock_path = (inbox / "sock.pugc").string();
  std::copy(sock_path.begin(), sock_path.end(), addr.sun_path);
  // Binding creates the socket's entry in the inbox. Nothing has to listen, because the listing
  // just has to meet the entry.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  drop("bad\xff.pugc", "x");
  drop("fine.pugc", "x");
  EXPECT_EQ(names(list()), Names{"fine.pugc"});
  ::close(sock);
}

// A map file whose name is not UTF-8 is left out, named once in a warning
// with its bytes replaced (the listing is polled), and again when it comes back.
TEST_F(Listing, AMapFileWhoseNameIsNotUtf8IsNamedInOneWarning) {
  // The byte 0xff cannot occur in UTF-8. The escape ends at the dot, which is no hex digit.
  drop("bad\xff.pugc", "x");
  drop("fine.pugc", "x");
  auto warned = test::warnings_during([&] { EXPECT_EQ(names(list()), Names{"fine.pugc"}); });
  ASSERT_EQ(warned.size(), 1u);
  // One replacement character stands for the one invalid byte, so the warning itself is valid
  // text.
  EXPECT_NE(warned[0].find((inbox / "bad\uFFFD.pugc").string()), std::string::npos) << warned[0];
  EXPECT_TRUE(test::warnings_during([&] { list(); }).empty());
  fs::remove(inbox / "bad\xff.pugc");
  // A listing without the file makes the program forget that it warned, so the file dropped next
  // is reported as new.
  list();
  drop("bad\xff.pugc", "x");
  EXPECT_EQ(test::warnings_during([&] { list(); }).size(), 1u);
}

TEST_F(Listing, WhatTheLibraryKnows) {
  const int64_t known = map("Known Map.pugc", "known bytes");
  const int64_t small = map("Small.pugc", "small v1");
  replace_file(small, "small v2", "2.0");
  const int64_t large = map("Large.pugc", "large v1");
  replace_file(large, "large v2", "2.0");
  {  // The same old content stored for both; and the known map's bytes also an old version of another.
    auto g = ok(db->lock());
    // Each call turns the file before it into an older version. Large ends with "large v6" as its
    // current file and "small v1" and "known bytes" among the older ones; "large v3" and "large
    // v6" are there to push those two out of the current place.
    current(g.conn(), large, "small v1", "3.0");
    current(g.conn(), large, "large v3", "4.0");
    current(g.conn(), large, "known bytes", "5.0");
    current(g.conn(), large, "large v6", "6.0");
  }
  const int64_t trashed = map("Gone Map.pugc", "trashed bytes");
  // The row and its hash stay, and the dropped file has both the same name and the same bytes. So
  // the status must stop the match by hash as well as the match by name.
  sql("UPDATE maps SET status = 'trashed' WHERE id = " + std::to_string(trashed));
  // The key ignores case, underscores and the version: "Zombie Run v1" and "zombie_run V2" give
  // the same one. The bytes differ, so the name is what connects them.
  const int64_t zombie = map("Zombie Run v1.pugc", "zombie v1");

  drop("copy of known.pugc", "known bytes");
  drop("old small.pugc", "small v1");
  drop("old large.pugc", "large v1");
  drop("Gone Map.pugc", "trashed bytes");
  drop("zombie_run V2.pugc", "zombie v2");
  drop("Nothing Like It.pugc", "new bytes");
  auto files = list();

  EXPECT_EQ(file(files, "copy of known.pugc").known_map_id, known);
  EXPECT_FALSE(file(files, "copy of known.pugc").older_version_of) << "known wins over an old version";
  // "small v1" is an older version of both Small and Large; Small was added first and has the
  // lower id.
  EXPECT_EQ(file(files, "old small.pugc").older_version_of, small) << "the smaller map id";
  EXPECT_EQ(file(files, "old small.pugc").older_version_label, "1.0");
  // The version was recorded with a hash, a size and a label, but no stored file.
  EXPECT_FALSE(file(files, "old small.pugc").older_version_has_file);
  EXPECT_EQ(file(files, "old large.pugc").older_version_of, large);
  const InboxFile& gone = file(files, "Gone Map.pugc");
  EXPECT_FALSE(gone.known_map_id || gone.older_version_of || gone.new_version_of) << "a trashed map is not known";
  EXPECT_EQ(file(files, "zombie_run V2.pugc").new_version_of, zombie) << "by name key";
  EXPECT_FALSE(file(files, "Nothing Like It.pugc").new_version_of);
  EXPECT_EQ(file(files, "zombie_run V2.pugc").suggested_label, "2");
}

TEST_F(Listing, NewVersionBySignatures) {
  // The names' keys differ; their words say the same map.
  const int64_t doom = map("Doom Arena - Bob.pugc", "doom");
  // The leading "The" changes the name key, so this pair can be found through its words alone.
  drop("The Doom Arena - Bob.pugc", "the doom");
  drop("The Doom Arena - Anna.pugc", "anna's");
  auto files = list();
  EXPECT_EQ(file(files, "The Doom Arena - Bob.pugc").new_version_of, doom) << "shares the creator";
  EXPECT_FALSE(file(files, "The Doom Arena - Anna.pugc").new_version_of) << "no shared side word";

  // Word order and "of" make no difference, so this map fits the same download as the first one.
  // With two candidates the listing names neither.
  map("Arena of Doom - Bob.pugc", "arena of doom");
  EXPECT_FALSE(file(list(), "The Doom Arena - Bob.pugc").new_version_of) << "two maps hit";

  // A variant gives no name entries.
  sql("UPDATE maps SET variant_label = 'Other' WHERE filename = 'Arena of Doom - Bob.pugc'");
  // With the variant out of the comparison one candidate is left, and the answer returns.
  EXPECT_EQ(file(list(), "The Doom Arena - Bob.pugc").new_version_of, doom);
}

TEST_F(Listing, CopiesByTimeThenNameLength) {
  // With equal times the shorter name is the original: "map.pugc" has 8 characters, "map (2).pugc"
  // has 12.
  drop("map.pugc", "same", 1700000000);
  drop("map (2).pugc", "same", 1700000000);
  // Same time but other content, so it is no copy.
  drop("other.pugc", "same2", 1700000000);
  auto files = list();
  EXPECT_EQ(file(files, "map (2).pugc").duplicate_of, "map.pugc");
  EXPECT_EQ(file(files, "map (2).pugc").duplicate_of_folder, FolderKind::Downloads);
  EXPECT_FALSE(file(files, "map.pugc").duplicate_of);
  EXPECT_FALSE(file(files, "other.pugc").duplicate_of);
  set_time(inbox / "map (2).pugc", 1600000000);  // the longer name is older now
  files = list();
  EXPECT_EQ(file(files, "map.pugc").duplicate_of, "map (2).pugc");
  EXPECT_FALSE(file(files, "map (2).pugc").duplicate_of);
}

TEST_F(Listing, AFileThatFailsToHashIsStillListed) {
  // By name the download would be a new version of this map. The empty new_version_of below shows
  // that a file without a hash is not matched at all.
  map("Zombie Run v1.pugc", "v1");
  drop("Zombie Run v2.pugc", "v2");
  platform::testing::FailureScope scope;
  // Armed after the setup, so the failing open is the one that reads the file for its hash and not
  // the one that writes it.
  platform::testing::fail_next(platform::testing::Op::Open, EIO);
  auto files = list();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_FALSE(files[0].file_hash);
  EXPECT_FALSE(files[0].new_version_of);
  // The label comes from the file name and needs no reading.
  EXPECT_EQ(files[0].suggested_label, "2");
  EXPECT_TRUE(cache.by_path.empty()) << "a failure is not cached";
}

TEST_F(Listing, TheCacheSparesReadingUnchangedFiles) {
  const fs::path p = drop("map.pugc", "aaaa", 1700000000);
  // Copied out, because the vector from list() is gone at the end of the statement.
  const std::string first = *list()[0].file_hash;
  EXPECT_EQ(first, hash::sha256_hex("aaaa"));
  // Size and time are what the cache compares, so this change goes unseen and the old hash is
  // expected. One second more in the time is enough to have the file read again.
  test::write_file(p, "bbbb");  // same size, time put back
  set_time(p, 1700000000);
  EXPECT_EQ(*list()[0].file_hash, first) << "the file was not read again";
  set_time(p, 1700000001);
  EXPECT_EQ(*list()[0].file_hash, hash::sha256_hex("bbbb"));
  fs::remove(p);
  EXPECT_TRUE(list().empty());
  EXPECT_TRUE(cache.by_path.empty()) << "entries of removed files are pruned";
}

TEST_F(Listing, PairsInfosAndCollectionItems) {
  const std::string info = test::info_doc().dump(2);  // file id 5123456, names "Zombie Run v1.2.pugc"
  test::write_file(inbox / "pugc-info-zombie-run.json", info);
  const fs::path by_id = drop("renamed.pugc", "by id");
  // Not every file system takes user attributes, so the result decides whether the match by id is
  // checked below. The address gives 5123 * 1000 + 456 = 5123456, the id in the info; the name
  // "renamed.pugc" gives no match.
  const bool xattrs = platform::write_download_origin(
                          by_id, {"https://edge.forgecdn.net/files/5123/456/Zombie%20Run.pugc", std::nullopt})
                          .ok();
  // The copy counter and the capital extension must both be ignored for this name to match the
  // info's.
  drop("Zombie Run v1.2 (1).PUGC", "by name");
  const int64_t known = map("Known.pugc", "known");

  sql("INSERT INTO collections (id, uuid, title, sender, scope, imported_at) VALUES "
      "(1, 'u1', 'Old', NULL, 'library', '2026-01-01 00:00:00'), (2, 'u2', 'New', 'Ann', 'library', '2026-02-01 00:00:00')");
  // Items 10 and 11 get the same hash below, so the import times of their collections have to
  // decide. Item 12 gets the hash of a map the library already has.
  sql("INSERT INTO collection_items (id, collection_id, item_key, position, name, tags, rating) VALUES "
      "(10, 2, 'k', 0, 'Newer Item', '[\"a\",\"b\"]', 4), (11, 1, 'k', 0, 'Older Item', 'not json', NULL), "
      "(12, 1, 'j', 1, 'Known Item', '[]', NULL)");
  sql("INSERT INTO collection_item_hashes (item_id, file_hash) VALUES (10, '" + hash::sha256_hex("by name") +
      "'), (11, '" + hash::sha256_hex("by name") + "'), (12, '" + hash::sha256_hex("known") + "')");
  drop("known copy.pugc", "known");

  auto files = list();
  const InboxFile& named = file(files, "Zombie Run v1.2 (1).PUGC");
  ASSERT_TRUE(named.info);
  EXPECT_EQ(named.info->path, (inbox / "pugc-info-zombie-run.json").string());
  EXPECT_EQ(named.info->matched_by, pugc_info::MatchedBy::FileName);
  EXPECT_EQ(named.info->version, "1.2");
  if (xattrs) {
    const InboxFile& id = file(files, "renamed.pugc");
    ASSERT_TRUE(id.info);
    EXPECT_EQ(id.info->matched_by, pugc_info::MatchedBy::FileId);
  }
  ASSERT_TRUE(named.collection);
  EXPECT_EQ(named.collection->item_id, 10) << "the latest collection wins";
  EXPECT_EQ(named.collection->collection_title, "New");
  EXPECT_EQ(named.collection->tags, (Names{"a", "b"}));
  EXPECT_EQ(file(files, "known copy.pugc").known_map_id, known);
  EXPECT_FALSE(file(files, "known copy.pugc").collection) << "a known map gets no item";

  auto json = inbox_files_json({named});
  // The path goes into the expected text as it is, which works as long as it holds nothing that
  // JSON escapes.
  EXPECT_EQ(json[0]["info"].dump(), R"({"path":")" + named.info->path + R"(","matchedBy":"filename","version":"1.2"})");
  EXPECT_EQ(json[0]["collection"].dump(),
            R"({"itemId":10,"collectionTitle":"New","sender":"Ann","name":"Newer Item","creator":null,)"
            R"("version":null,"category":null,"tags":["a","b"],"rating":4,"sourceUrl":null})");
  // The order is part of the check. This file has no known map and no duplicate, yet those keys
  // are expected: an empty value does not remove its key.
  std::vector<std::string> keys;
  for (auto it = json[0].begin(); it != json[0].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (Names{"filename", "absolutePath", "fileSize", "folderKind", "fileHash", "knownMapId", "duplicateOf",
                         "duplicateOfFolder", "olderVersionOf", "olderVersionLabel", "olderVersionHasFile",
                         "newVersionOf", "suggestedLabel", "info", "collection"}));
}

}  // namespace
}  // namespace vantrel::inbox
