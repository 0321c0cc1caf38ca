// The inbox folder: its resolution, and the commands that show, change and
// open it, with their refusals in both languages.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include "core/language.hpp"
#include "inbox/folders.hpp"
#include "inbox/command_calls.hpp"
#include "support/bridge_fixture.hpp"
#include "support/catalog_test.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::inbox {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Opt = std::optional<std::string>;

// Precedence runs variable, then stored folder, then default. A candidate inside UGC falls
// straight to the default, not to the next source: with the variable under UGC and Mine stored,
// the answer is still Downloads.
TEST(InboxFolder, Resolution) {
  test::TempDir t;
  const fs::path ugc = t / "UGC", dl = t / "Downloads", mine = t / "Mine";
  fs::create_directories(ugc / "Sub");
  fs::create_directories(mine);
  // The link lies outside UGC by name and inside it once resolved, so comparing path text alone
  // would let it through.
  fs::create_symlink(ugc / "Sub", t / "link-into-ugc");
  struct Case {
    const char* what;
    // nullopt and "" are different inputs: an absent variable lets the stored folder count, while
    // an empty one wins over it and yields an empty path.
    Opt env, stored;
    fs::path want;
  } cases[] = {
      {"nothing: the default", std::nullopt, std::nullopt, dl},
      {"stored", std::nullopt, mine.string(), mine},
      {"variable before stored", (t / "Env").string(), mine.string(), t / "Env"},
      {"variable present but empty", "", mine.string(), ""},
      {"variable inside UGC by a link", (t / "link-into-ugc").string(), mine.string(), dl},
      {"variable inside UGC as written", (ugc / "Missing").string(), mine.string(), dl},
      {"variable is UGC itself", ugc.string() + "/", mine.string(), dl},
      {"stored inside UGC", std::nullopt, (ugc / "Sub").string(), dl},
      {"a sibling with UGC's name as prefix", (t / "UGC2").string(), std::nullopt, t / "UGC2"},
  };
  for (const auto& c : cases) {
    auto r = resolve_inbox_folders(c.env, c.stored, ugc, dl);
    // ASSERT rather than EXPECT, because the next two checks index r[0].
    ASSERT_EQ(r.size(), 1u) << c.what;
    EXPECT_EQ(r[0].kind, FolderKind::Downloads) << c.what;
    EXPECT_EQ(r[0].path, c.want) << c.what;
  }
}

// Each test gets its own bridge and temp folder, but the environment variables and the language
// outlive a test, so SetUp and TearDown have to put them in a known state.
class FolderCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ugc = b.temp() / "UGC";
    fs::create_directories(ugc / "Sub");
    fs::create_directories(b.temp() / "Downloads");
    ::setenv("QUORVIK_UGC_FOLDER", ugc.c_str(), 1);
    ::unsetenv(kInboxFolderVar);
  }
  void TearDown() override {
    ::unsetenv("QUORVIK_UGC_FOLDER");
    ::unsetenv(kInboxFolderVar);
    set_lang(Lang::De);
  }
  json ok(const std::string& name, json args = json::object()) { return test::answer(b, name, std::move(args)); }
  test::Texts refused(const std::string& name, json args = json::object()) { return test::refused(b, name, args); }
  // Asks the bridge anew on each use, so a change to the variable, the stored folder or the disk
  // between two checks shows up.
  json folder() { return ok("get_inbox_folders").at(0); }

  test::BridgeFixture b;
  fs::path ugc;
};

TEST_F(FolderCommands, GetReportsPathExistsAndCustom) {
  const fs::path mine = b.temp() / "Mine";
  fs::create_directories(mine);
  EXPECT_EQ(ok("get_inbox_folders"),
            json::parse(R"([{"kind":"downloads","path":")" + (b.temp() / "Downloads").string() +
                        R"(","exists":true,"custom":false}])"));
  // From here Mine is stored, and the checks below build on it up to the reset with null.
  ok("set_inbox_folder", {{"path", mine.string()}});
  EXPECT_EQ(folder()["path"], mine.string());
  EXPECT_EQ(folder()["custom"], true);

  // The variable overrides the stored folder; it stays "custom".
  ::setenv(kInboxFolderVar, "", 1);
  // The empty variable beats the stored Mine: the path is empty, so it cannot exist, yet custom
  // stays true because the default is not in use.
  EXPECT_EQ(folder(), json::parse(R"({"kind":"downloads","path":"","exists":false,"custom":true})"));

  // A stored folder deleted later is still the folder, missing now.
  ::unsetenv(kInboxFolderVar);
  // fs::remove takes away only an empty directory, so nothing may be written into Mine before this
  // point.
  fs::remove(mine);
  EXPECT_EQ(folder()["exists"], false);
  EXPECT_EQ(refused("open_inbox_folder"),
            (test::Texts{"Ordner nicht gefunden: " + mine.string(), "Folder not found: " + mine.string()}));

  // A null path clears the stored folder and brings the default back, whereas an empty string is
  // refused as not being a full path (see SetRefusals).
  ok("set_inbox_folder", {{"path", nullptr}});
  EXPECT_EQ(folder()["custom"], false);
  ok("set_inbox_folder", {{"path", nullptr}});  // nothing stored: still fine
}

TEST_F(FolderCommands, SetRefusals) {
  test::write_file(b.temp() / "file.txt", "x");
  const test::Texts full_path{"Ordner muss ein vollständiger Pfad sein: ", "The folder must be a full path: "};
  const test::Texts map_folder{
      "Das ist der Map-Ordner von PUBG (oder ein Ordner darin). Wähle den Ordner, in den dein Browser speichert, "
      "z. B. Downloads.",
      "This is PUBG's map folder (or a folder inside it). Choose the folder your browser saves to, e.g. Downloads."};
  // Both texts end in the path exactly as it was passed in, so a row can reuse its own input as
  // the expected ending.
  auto with = [](test::Texts t, const std::string& p) { return test::Texts{t.de + p, t.en + p}; };
  auto not_found = [](const std::string& p) {
    return test::Texts{"Ordner nicht gefunden: " + p, "Folder not found: " + p};
  };
  // The rows cover relative or empty paths, full paths that are no existing folder (a plain file
  // counts as not found), and paths that lead into UGC, also by way of "..". The path with a NUL
  // needs its explicit length 3, as a string built from the bare literal would end at the NUL.
  struct Case {
    std::string path;
    test::Texts want;
  } cases[] = {
      {"Downloads", with(full_path, "Downloads")},
      {"./Downloads", with(full_path, "./Downloads")},
      {"", with(full_path, "")},
      {(b.temp() / "missing").string(), not_found((b.temp() / "missing").string())},
      {(b.temp() / "file.txt").string(), not_found((b.temp() / "file.txt").string())},
      {b.temp().path().string() + std::string("\0/x", 3), not_found(b.temp().path().string() + std::string("\0/x", 3))},
      {ugc.string(), map_folder},
      {(ugc / "Sub").string(), map_folder},
      {ugc.string() + "/Sub/../Sub", map_folder},
  };
  // refused() sends the command once per language, so the nine rows make 18 calls, and none of
  // them may store a path.
  for (const auto& c : cases) EXPECT_EQ(refused("set_inbox_folder", {{"path", c.path}}), c.want) << c.path;
  EXPECT_EQ(folder()["custom"], false);  // nothing was stored

  // Stored exactly as written.
  const std::string written = b.temp().path().string() + "//Downloads/";
  ok("set_inbox_folder", {{"path", written}});
  // The doubled and the trailing slash come back unchanged, so the path is checked but not
  // normalised before it is stored.
  EXPECT_EQ(folder()["path"], written);
  ok("set_inbox_folder", {{"path", "/"}});
  EXPECT_EQ(folder()["path"], "/");
}

// The file manager is a pair of callbacks, the first opening a folder and the second revealing a
// file. Here the second one fails with EIO, so opening the inbox by revealing it would break the
// first assertion.
TEST(OpenInboxFolder, GoesToTheFileManagerOrSaysWhy) {
  test::TempDir t;
  std::vector<fs::path> opened;
  library::FileManager fm{[&](const fs::path& p) -> platform::OsStatus {
                            opened.push_back(p);
                            return {};
                          },
                          [&](const fs::path&) -> platform::OsStatus { return platform::OsError{EIO, "reveal"}; }};
  ASSERT_TRUE(open_inbox_folder({InboxFolder{FolderKind::Downloads, t.path()}}, fm).ok());
  EXPECT_EQ(opened, std::vector<fs::path>{t.path()});

  // An empty folder list has its own message, distinct from that of a folder that is missing on
  // disk.
  EXPECT_EQ(test::refusal([&] { return open_inbox_folder({}, fm); }),
            (test::Texts{"Kein Inbox-Ordner eingestellt.", "No Inbox folder set."}));
  test::write_file(t / "a-file", "x");
  // The path exists but is a file, and that is reported as a folder not found.
  EXPECT_EQ(test::refusal([&] { return open_inbox_folder({InboxFolder{FolderKind::Downloads, t / "a-file"}}, fm); }),
            (test::Texts{"Ordner nicht gefunden: " + (t / "a-file").string(),
                         "Folder not found: " + (t / "a-file").string()}));

  library::FileManager refusing{[](const fs::path&) -> platform::OsStatus { return platform::OsError{EACCES, "dbus"}; },
                                fm.reveal_file};
  auto texts = test::refusal([&] { return open_inbox_folder({InboxFolder{FolderKind::Downloads, t.path()}}, refusing); });
  // The cause stays in English in both languages; only the sentence in front of it is translated.
  // It is built from the "dbus" label and the EACCES code returned by the callback.
  const std::string cause = "I/O error: dbus: Permission denied (os error 13)";
  EXPECT_EQ(texts, (test::Texts{"Dateimanager ließ sich nicht öffnen: " + cause,
                                "File manager could not be opened: " + cause}));
}

// Both callbacks write to one list, so comparing the whole list proves that the file was revealed
// once and also that the opening callback did not run.
TEST(OpenInExplorer, AFileIsRevealedNeverStarted) {
  test::TempDir t;
  test::write_file(t / "m.pugc", "x");
  std::vector<std::string> calls;
  library::FileManager fm{[&](const fs::path& p) -> platform::OsStatus {
                            calls.push_back("open " + p.filename().string());
                            return {};
                          },
                          [&](const fs::path& p) -> platform::OsStatus {
                            calls.push_back("reveal " + p.filename().string());
                            return {};
                          }};
  ASSERT_TRUE(library::open_in_explorer(t / "m.pugc", fm).ok());
  EXPECT_EQ(calls, std::vector<std::string>{"reveal m.pugc"});
  auto missing = library::open_in_explorer(t / "none", fm);
  // Must stop the test here on a success, since error() is read next.
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().io_kind(), IoKind::NotFound);
}

}  // namespace
}  // namespace vantrel::inbox
