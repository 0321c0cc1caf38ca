/*
 * Checks what the setup step leaves on the bridge in its three outcomes. With a usable catalog
 * both the start-up state and the application state exist. With a catalog it cannot use, setup
 * still succeeds, but only the start-up state is there and carries the problem. Without a usable
 * data folder, setup itself fails. The last test fixes which kind of problem an error turns into.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/startup.hpp"
#include "support/bridge_fixture.hpp"
#include "support/catalog_fixtures.hpp"

namespace vantrel::app {
namespace {

using nlohmann::json;

TEST(Setup, FreshFoldersGiveNoProblemAndBothStates) {
  test::BridgeFixture f;
  EXPECT_EQ(f.call_json("get_startup_problem"), nullptr);
  ASSERT_NE(f.bridge().app(), nullptr);
  EXPECT_EQ(f.bridge().app()->data_dir, f.data_dir());
  EXPECT_EQ(f.bridge().app()->downloads_dir, f.temp().path() / "Downloads");
  EXPECT_EQ(f.bridge().startup()->reveal_path, f.catalog());
  EXPECT_TRUE(std::filesystem::is_regular_file(f.catalog()));
}

// A catalog the program cannot use becomes a start-up problem; its bytes are
// left exactly as they were.
TEST(Setup, UnusableCatalogsBecomeStartupProblems) {
  // `make` puts the catalog in place before setup runs; `kind` and `detail_part` describe the
  // problem expected from it.
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    const char* kind;
    std::string detail_part;
  };
  const Case cases[] = {
      {"newer schema",
       [](const std::filesystem::path& p) {
         test::sql_exec(p,
                        "CREATE TABLE schema_version (version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL "
                        "DEFAULT (datetime('now'))); INSERT INTO schema_version (version) VALUES (19);"
                        "CREATE TABLE maps (id INTEGER PRIMARY KEY);");
       },
       "tooNew", "19"},
      {"not a database", [](const std::filesystem::path& p) { test::write_file(p, std::string(4096, 'x')); },
       "failed", ""},
  };
  for (const auto& c : cases) {
    // Setup is held back so that the prepared catalog is already there when it runs. The data
    // folder has to be created by hand for the same reason.
    test::BridgeFixture f(/*run_setup=*/false);
    std::filesystem::create_directories(f.data_dir());
    c.make(f.catalog());
    const std::string before = test::read_file(f.catalog());
    // An unusable catalog does not end the start: setup reports success, and the interface learns
    // of the trouble through `get_startup_problem`.
    ASSERT_TRUE(f.setup().ok()) << c.what;

    json p = f.call_json("get_startup_problem");
    ASSERT_TRUE(p.is_object()) << c.what << ": " << p;
    EXPECT_EQ(p["kind"], c.kind) << c.what;
    EXPECT_EQ(p["dbPath"], f.catalog().string()) << c.what;
    EXPECT_NE(p["detail"].get<std::string>().find(c.detail_part), std::string::npos) << p;
    EXPECT_EQ(f.call_json("get_startup_problem"), p) << "the same answer every time";
    EXPECT_EQ(f.bridge().startup()->reveal_path, f.catalog());
    EXPECT_EQ(f.bridge().app(), nullptr) << c.what;
    // Without the application state, a command that needs it is refused with this text, while
    // `get_startup_problem` keeps answering.
    EXPECT_EQ(f.call_json("get_setup_done"),
              "invalid args `state` for command `get_setup_done`: the application state is not registered");
    EXPECT_EQ(test::read_file(f.catalog()), before) << c.what;
  }
}

TEST(Setup, TooNewDetailIsTheDisplayText) {
  test::BridgeFixture f(false);
  std::filesystem::create_directories(f.data_dir());
  test::sql_exec(f.catalog(),
                 "CREATE TABLE schema_version (version INTEGER PRIMARY KEY, applied_at TEXT); "
                 "INSERT INTO schema_version (version) VALUES (19);");
  ASSERT_TRUE(f.setup().ok());
  // The stored version 19 is one above the 18 this program knows; the detail has to be the error's
  // full display text with both numbers.
  EXPECT_EQ(f.call_json("get_startup_problem")["detail"], Error::db_too_new(19, 18).display());
}

TEST(Setup, UnresolvableDataFolderEndsTheStart) {
  Bridge bridge;
  // The lookup itself fails here. Setup passes the error on with its kind and puts "app_data_dir:
  // " in front of the text; `rfind` with position 0 tests for exactly that beginning. No start-up
  // state is registered, so there is nothing an interface could show.
  SetupFolders folders{[]() -> Result<std::filesystem::path> { return Error::config("no home folder"); },
                       [] { return std::filesystem::path("/tmp"); }};
  auto s = setup(bridge, PreStart{}, folders);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().kind(), ErrorKind::Config);
  EXPECT_EQ(s.error().text().rfind("app_data_dir: ", 0), 0u) << s.error().text();
  EXPECT_EQ(bridge.startup(), nullptr);

  // Here the lookup succeeds but yields an empty path, which has no parent folder. That is refused
  // with a message of its own.
  SetupFolders relative{[]() -> Result<std::filesystem::path> { return std::filesystem::path(); },
                        [] { return std::filesystem::path("/tmp"); }};
  auto r = setup(bridge, PreStart{}, relative);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "app_data_dir has no parent folder");
}

// Of these four errors, the too new catalog and the failed move have a kind of their own; the
// database error and the file error both become the general `Failed`.
TEST(Setup, ProblemKindsFollowTheErrorKind) {
  EXPECT_EQ(problem_from(Error::db_too_new(20, 18), "/a").kind, StartupProblemKind::TooNew);
  EXPECT_EQ(problem_from(Error::data_move("/old", "/new", "x"), "/a").kind, StartupProblemKind::MoveFailed);
  EXPECT_EQ(problem_from(Error::db("file is not a database"), "/a").kind, StartupProblemKind::Failed);
  EXPECT_EQ(problem_from(Error::io(EACCES, "/a"), "/a").kind, StartupProblemKind::Failed);
}

}  // namespace
}  // namespace vantrel::app
