// Info files in the inbox: the scan, the hostile corpus, pasted infos, and
// the guarded deletion through the commands.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "core/language.hpp"
#include "core/logging.hpp"
#include "inbox/command_calls.hpp"
#include "inbox/info_doc.hpp"
#include "inbox/info_files.hpp"
#include "support/bridge_fixture.hpp"
#include "support/catalog_test.hpp"
#include "support/fake_env.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::inbox {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

// The default argument is evaluated per call, so each caller gets its own document.
std::string doc_text(ordered_json d = test::info_doc()) { return d.dump(2); }

// Warnings of the scan, counted.
template <class F>
int warnings_during(F&& f) {
  // The test:: prefix is needed: this template has the same name and would otherwise be found as
  // well.
  return static_cast<int>(test::warnings_during(std::forward<F>(f)).size());
}

// Keeps the order of the scan, so comparing the result checks the sorting too.
std::vector<std::string> names(const std::vector<InfoFileEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.filename);
  return out;
}

class InfoScan : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(inbox); }
  std::vector<InfoFileEntry> scan() { return scan_info_files({InboxFolder{FolderKind::Downloads, inbox}}); }
  test::TempDir t;
  fs::path inbox = t / "inbox";
};

TEST_F(InfoScan, WhatIsListed) {
  test::write_file(inbox / "PUGC-INFO-Map.JSON", doc_text());
  test::write_file(inbox / "pugc-info-B.json", doc_text());
  test::write_file(inbox / "pugc-info-a.json", doc_text());
  test::write_file(inbox / "pugc-info-sub/pugc-info-x.json", doc_text());  // a folder, and a file inside it
  fs::create_symlink(inbox / "pugc-info-a.json", inbox / "pugc-info-link.json");
  test::write_file(inbox / "notes.json", doc_text());
  test::write_file(inbox / "pugc-info-c.json.part", doc_text());
  std::string exact = doc_text();
  // Trailing spaces are valid JSON, so the padding changes the size and not the content: this text
  // has exactly kMaxInfoBytes and is still listed, while the next file is one byte longer and is
  // not.
  exact += std::string(pugc_info::kMaxInfoBytes - exact.size(), ' ');
  test::write_file(inbox / "pugc-info-exact.json", exact);
  test::write_file(inbox / "pugc-info-over.json", exact + " ");
  test::write_file(inbox / "pugc-info-broken.json", "{ not json");
  test::write_file(inbox / ("pugc-info-\xff.json"), doc_text());

  std::vector<InfoFileEntry> entries;
  // The file over the limit, the link and the name that is not UTF-8 are passed over silently;
  // only a file that was read and could not be parsed warns.
  EXPECT_EQ(warnings_during([&] { entries = scan(); }), 1) << "the broken file, once";
  // Sorted by byte value, so capitals come first: "P" before "p", and "B" before "a".
  EXPECT_EQ(names(entries), (std::vector<std::string>{"PUGC-INFO-Map.JSON", "pugc-info-B.json", "pugc-info-a.json",
                                                      "pugc-info-exact.json"}));
  EXPECT_EQ(entries[0].path, (inbox / "PUGC-INFO-Map.JSON").string());
  EXPECT_EQ(entries[0].folder_kind, FolderKind::Downloads);
  EXPECT_GT(entries[0].modified_ms, 0);
  // A folder that does not exist gives an empty list, not an error.
  EXPECT_TRUE(scan_info_files({InboxFolder{FolderKind::Downloads, t / "missing"}}).empty());
}

TEST_F(InfoScan, HostileCorpus) {
  const fs::path fixtures = fs::path(std::getenv("VANTREL_SOURCE_DIR")) / "tests/inbox/fixtures";
  // The prefix gives each fixture a name that the scan picks up; without it they would be ignored
  // and the test would check nothing.
  for (const auto& f : fs::directory_iterator(fixtures))
    fs::copy_file(f.path(), inbox / ("pugc-info-" + f.path().filename().string()));
  // Reading the FIFO would block, and /dev/zero behind its link never ends, so a scan that opened
  // either would hang rather than fail.
  ASSERT_EQ(::mkfifo((inbox / "pugc-info-fifo.json").c_str(), 0600), 0);
  fs::create_symlink("/etc/passwd", inbox / "pugc-info-link-to-etc-passwd.json");
  fs::create_symlink("/dev/zero", inbox / "pugc-info-link-to-dev-zero.json");
  int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sock_path = (inbox / "pugc-info-socket.json").string();
  // sun_path is a small fixed array. This check has to come before the copy, and the strict
  // comparison leaves room for the terminating zero that addr{} already put there.
  ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
  std::copy(sock_path.begin(), sock_path.end(), addr.sun_path);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // Taken after bind(), which creates the socket file, so the list compared at the end includes
  // it.
  const auto before = test::file_names_in(inbox);

  std::vector<InfoFileEntry> entries;
  int warnings = warnings_during([&] { entries = scan(); });
  ::close(sock);
  // The documents that are refused: one warning each; FIFO, socket, links
  // and the oversized file are passed over before they are read.
  EXPECT_EQ(warnings, 9);
  // These two are accepted, not refused, so the checks below look at the cleaned values that the
  // reader hands out.
  EXPECT_EQ(names(entries), (std::vector<std::string>{"pugc-info-bidi-title.json", "pugc-info-control-chars.json"}));
  EXPECT_EQ(entries[0].info.title, "NUR EIBMOZ evil");
  EXPECT_EQ(entries[1].info.title, "A B C");
  EXPECT_EQ(entries[1].info.images, std::vector<std::string>{"https://media.forgecdn.net/attachments/1/2/a.png"});
  EXPECT_EQ(test::file_names_in(inbox), before) << "the scan writes nothing";
}

TEST_F(InfoScan, TheFuzzCorpusReplays) {
  // Every input the fuzzer keeps, and the fixtures, read without a crash.
  const fs::path root = fs::path(std::getenv("VANTREL_SOURCE_DIR")) / "tests/inbox";
  int read = 0;
  for (const char* dir : {"fixtures", "fuzz_corpus"}) {
    for (const auto& f : fs::directory_iterator(root / dir)) {
      (void)pugc_info::parse_info(test::read_file(f.path()));
      ++read;
    }
  }
  // Keeps the test from passing without having read a reasonable number of inputs, for instance
  // after the corpus was emptied.
  EXPECT_GT(read, 10);
}

class InfoCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(inbox);
    ::setenv(kInboxFolderVar, inbox.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv(kInboxFolderVar);
    set_lang(Lang::De);
  }
  json call(const std::string& name, json args = json::object()) { return test::answer(b, name, std::move(args)); }
  // Sends the deletion twice, once per language, so the first refusal must not have changed
  // anything.
  test::Texts refused_delete(const std::string& path) { return test::refused(b, "delete_inbox_info", {{"path", path}}); }
  void put(const std::string& name, const std::string& text, int64_t mtime_s) {
    test::write_file(inbox / name, text);
    // The time is set explicitly because both the choice among equal infos and the re-reading of a
    // file depend on it. from_sys is needed as the file clock may count from another epoch than
    // the system clock.
    fs::last_write_time(inbox / name, fs::file_time_type::clock::from_sys(std::chrono::sys_seconds{
                                          std::chrono::seconds{mtime_s}}));
  }
  // Has to be declared before inbox, whose path is built from the bridge's temp folder.
  test::BridgeFixture b;
  fs::path inbox = b.temp() / "inbox";
};

TEST_F(InfoCommands, ListShapeWithoutTheTime) {
  put("pugc-info-zombie.json", doc_text(), 1700000000);
  // Parsed as ordered_json from the raw body: call() returns plain json, which sorts its keys and
  // would hide the order checked here.
  auto list = ordered_json::parse(b.call("list_inbox_infos").body);
  ASSERT_EQ(list.size(), 1u);
  std::vector<std::string> keys;
  for (auto it = list[0].begin(); it != list[0].end(); ++it) keys.push_back(it.key());
  // savedAt is in the file but not in the answer, and images is listed although the document has
  // none.
  EXPECT_EQ(keys, (std::vector<std::string>{"path", "filename", "folderKind", "url", "title", "creator", "categories",
                                            "fileIds", "fileNames", "summary", "description", "mainFile", "images"}));
  EXPECT_EQ(list[0]["folderKind"], "downloads");
}

TEST_F(InfoCommands, PastedTextFindsItsFile) {
  put("pugc-info-a.json", doc_text(), 1700000000);
  put("pugc-info-b.json", doc_text(), 1700000000);  // same time: the greater name
  put("pugc-info-old.json", doc_text(), 1600000000);
  // The answer is an object as long as the text is a valid info; its path is null when no file in
  // the inbox holds the same info.
  auto path_for = [&](const std::string& text) { return call("pugc_info_from_text", {{"text", text}})["path"]; };
  // Blank space around the pasted text does not matter. a and b share the latest time, so the
  // greater name, b, is chosen.
  EXPECT_EQ(path_for("\n\n   " + doc_text() + "\n "), (inbox / "pugc-info-b.json").string());
  // A later time beats the name: "new" sorts below "old" but is the most recent match.
  put("pugc-info-new.json", doc_text(), 1800000000);
  EXPECT_EQ(path_for(doc_text()), (inbox / "pugc-info-new.json").string());

  auto d = test::info_doc();
  d["categories"] = {"Survival", "Zombie"};
  put("pugc-info-cats.json", doc_text(d), 1900000000);
  d["categories"] = {"Zombie", "Survival"};
  d["images"] = {"https://media.forgecdn.net/attachments/1/2/a.png"};
  EXPECT_EQ(path_for(doc_text(d)), json()) << "a picture more";
  d.erase("images");
  d["categories"] = {"Zombie", "Survival"};
  auto cats = test::info_doc();
  cats["categories"] = {"Zombie"};
  EXPECT_EQ(path_for(doc_text(cats)), json()) << "categories differ";
  // Text that is no complete info answers null as a whole, which is a success and not a refusal.
  EXPECT_EQ(call("pugc_info_from_text", {{"text", "{\"pugcInfo\": 1}"}}), json());
  auto r = ordered_json::parse(b.call("pugc_info_from_text", {{"text", doc_text()}}).body);
  EXPECT_EQ(r.begin().key(), "path");
  EXPECT_EQ(r["title"], "Zombie Run");
}

// The dialogs poll: an info file whose size and time are unchanged is not
// read again (here: other text of the same size under the same time still
// lists as before); a changed time is read.
TEST_F(InfoCommands, ARepeatedCallReadsNoUnchangedFile) {
  put("pugc-info-a.json", doc_text(), 1700000000);
  auto title = [&] { return call("list_inbox_infos").at(0)["title"]; };
  EXPECT_EQ(title(), "Zombie Run");
  auto d = test::info_doc();
  // "Fun" for "Run" keeps the length, so the file size stays the same and only the content
  // differs.
  d["title"] = "Zombie Fun";
  put("pugc-info-a.json", doc_text(d), 1700000000);
  EXPECT_EQ(title(), "Zombie Run");
  // The pasted text is compared with the remembered content too: it still finds the file, although
  // the disk already holds the other title.
  EXPECT_EQ(call("pugc_info_from_text", {{"text", doc_text()}})["path"], (inbox / "pugc-info-a.json").string());
  // One second later is enough to have the file read again. The old text then matches nothing, and
  // its path turns null.
  put("pugc-info-a.json", doc_text(d), 1700000001);
  EXPECT_EQ(title(), "Zombie Fun");
  EXPECT_EQ(call("pugc_info_from_text", {{"text", doc_text()}})["path"], json());
}

TEST_F(InfoCommands, DeleteOnlyARealInfoFileInTheInbox) {
  put("pugc-info-ok.json", doc_text(), 1700000000);
  put("sub/pugc-info-x.json", doc_text(), 1700000000);
  put("notes.json", doc_text(), 1700000000);
  put("pugc-info-bad.json", "{}", 1700000000);
  test::write_file(b.temp() / "outside/pugc-info-y.json", doc_text());
  fs::create_directories(inbox / "pugc-info-dir.json");
  test::write_file(inbox / "pugc-info-big.json", std::string(300000, ' '));
  fs::create_symlink(b.temp() / "outside/pugc-info-y.json", inbox / "pugc-info-link.json");
  // Taken once the whole set is in place, so a single file lost to one of the refusals below shows
  // up.
  const auto before = test::file_names_in(inbox);
  auto message = [](const std::string& p) {
    return test::Texts{"Keine Info-Datei des Browser-Helfers in PUGC-Inbox oder Downloads: " + p,
                       "No browser helper info file in PUGC-Inbox or Downloads: " + p};
  };
  // Some of these lead to a real info file and are refused all the same: by a detour through "..",
  // by a relative name, by a link, or with more text after a NUL. The file must be named directly
  // in the inbox, by its full path.
  for (const std::string& p : {
           (inbox / "sub/pugc-info-x.json").string(),
           (inbox / "sub/../pugc-info-ok.json").string(),
           (inbox / "../outside/pugc-info-y.json").string(),
           (inbox / "notes.json").string(),
           (inbox / "pugc-info-bad.json").string(),
           (inbox / "pugc-info-dir.json").string(),
           (inbox / "pugc-info-big.json").string(),
           (inbox / "pugc-info-link.json").string(),
           (inbox / "pugc-info-gone.json").string(),
           std::string("pugc-info-ok.json"),
           (inbox / "pugc-info-ok.json").string() + std::string("\0.json", 6),
       })
    EXPECT_EQ(refused_delete(p), message(p)) << p;
  EXPECT_EQ(test::file_names_in(inbox), before);
  // The link above points at this file, so it would be lost if a deletion followed the link.
  EXPECT_TRUE(fs::exists(b.temp() / "outside/pugc-info-y.json"));

  // A deletion that worked answers null; the same path sent again is refused with the ordinary
  // message.
  EXPECT_EQ(call("delete_inbox_info", {{"path", (inbox / "pugc-info-ok.json").string()}}), json());
  EXPECT_FALSE(fs::exists(inbox / "pugc-info-ok.json"));
  // Deleted a moment earlier: the path no longer resolves.
  EXPECT_EQ(refused_delete((inbox / "pugc-info-ok.json").string()), message((inbox / "pugc-info-ok.json").string()));
}

}  // namespace
}  // namespace vantrel::inbox
