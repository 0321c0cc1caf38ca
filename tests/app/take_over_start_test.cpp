// The take-over in the start-up sequence: start-up's attempt with the web
// view's storage, the setup step's use of its outcome (or its own attempt
// for another data folder), and the start-up problems a failure gives. In
// every case the earlier folder stays as it was.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/startup.hpp"
#include "core/language.hpp"
#include "platform/fault_injection.hpp"
#include "support/bridge_fixture.hpp"
#include "support/take_over_fixture.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;
using data_move::MoveOutcome;
using nlohmann::json;
using test::make_library;
using test::TakeOverHome;

using Started = test::StartedBridge;

SetupFolders folders_of(const fs::path& data_dir, const TakeOverHome& h) {
  return test::setup_folders(data_dir, h.temp().path());
}

// Start-up and the setup step, as the program runs them.
std::unique_ptr<Started> start(const TakeOverHome& h) {
  // An empty result means that start-up wants the process to end, as it does when another start
  // holds the lock. That is not expected here, so the helper records a failure and gives null;
  // callers test the pointer before they read the status.
  auto pre = start_up_data(h.lookups());
  if (!pre) {
    ADD_FAILURE() << "start-up ended";
    return nullptr;
  }
  auto s = std::make_unique<Started>();
  s->status = setup(s->bridge, std::move(*pre), folders_of(h.data_dir(), h));
  return s;
}

// The two steps run by hand here and not through start(), because the outcome of the take-over has
// to be read before setup() takes the PreStart over by move.
TEST(TakeOverStart, TakenOverMapsAreListedWithTheirPicturesInTheDataFolder) {
  TakeOverHome h;
  make_library(h.e1(), 3, 2);
  const fs::path storage = data_move::webview_local_storage_dir(h.state_home() / "de.kestrawn.quorvik");
  // Web view storage under the earlier identifier. The same bytes have to turn up under the
  // present identifier at the end, which shows that start-up's attempt carried the storage along
  // with the data.
  test::write_file(storage / "file__0.localstorage", "pugc.view=grid");
  const auto before = test::manifest(h.e1());

  auto pre = start_up_data(h.lookups());
  ASSERT_TRUE(pre && pre->take_over.ok());
  EXPECT_EQ(pre->legacy_dir, h.e1());
  EXPECT_EQ(pre->take_over->kind, MoveOutcome::Kind::Moved);
  EXPECT_EQ(pre->take_over->rewritten, 9u);
  Started s;
  ASSERT_TRUE(setup(s.bridge, std::move(*pre), folders_of(h.data_dir(), h)).ok());

  // A JSON null is the answer for "no problem"; an object would describe one.
  EXPECT_EQ(s.call("get_startup_problem"), nullptr);
  json maps = s.call("list_local_maps");
  ASSERT_TRUE(maps.is_array()) << maps;
  std::vector<std::string> names;
  for (const auto& m : maps) names.push_back(m["displayName"]);
  EXPECT_EQ(names, (std::vector<std::string>{"Map 1", "Map 2", "Map 3"}));
  json shots = s.call("list_screenshots", {{"mapId", 2}});
  ASSERT_EQ(shots.size(), 2u) << shots;
  for (const auto& shot : shots) {
    const fs::path p = shot["path"].get<std::string>();
    // The catalog held paths into the earlier folder. The parent folder shows that the row was
    // rewritten, and the check after it that the picture itself came along.
    EXPECT_EQ(p.parent_path(), h.data_dir() / "screenshots" / "2");
    EXPECT_TRUE(fs::is_regular_file(p));
  }
  EXPECT_EQ(test::read_file(data_move::webview_local_storage_dir(h.state_home() / "de.kestrawn.vantrel") /
                            "file__0.localstorage"),
            "pugc.view=grid");
  EXPECT_EQ(test::manifest(h.e1()), before);
}

TEST(TakeOverStart, AnEarlierCatalogSQLiteCannotReadIsTheProblemFailedWithItsPath) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> spoil;
  };
  const Case cases[] = {
      {"no database", [](const fs::path& c) { test::write_file(c, std::string(8192, 'x')); }},
      {"damaged",
       [](const fs::path& c) {
         std::string bytes = test::read_file(c);
         // SQLite's file header takes the first 100 bytes and stays whole, so the file still looks
         // like a database; only the rest of the first 4096 bytes is ruined. The case above has no
         // valid header at all.
         for (std::size_t i = 100; i < 4096 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5);
         test::write_file(c, bytes);
       }},
  };
  for (const auto& c : cases) {
    TakeOverHome h;
    make_library(h.e1(), 2);
    c.spoil(h.e1() / "catalog.db");
    // Taken after the spoiling, so the comparison at the end is with the spoiled folder.
    const auto before = test::manifest(h.e1());
    auto s = start(h);
    // The setup step itself succeeds: an unreadable catalog is reported as a start-up problem that
    // the page can ask for, not as a failed status.
    ASSERT_TRUE(s && s->status.ok()) << c.what;
    json p = s->call("get_startup_problem");
    ASSERT_TRUE(p.is_object()) << c.what << ": " << p;
    EXPECT_EQ(p["kind"], "failed") << c.what << ": " << p;
    EXPECT_EQ(p["dbPath"], (h.e1() / "catalog.db").string()) << c.what;
    EXPECT_EQ(s->bridge.startup()->reveal_path, h.e1() / "catalog.db");
    EXPECT_EQ(s->bridge.app(), nullptr) << "the catalog stays closed";
    // No new, empty catalog may appear in the data folder while the earlier one is in trouble.
    EXPECT_FALSE(fs::exists(h.data_dir() / "catalog.db")) << c.what;
    EXPECT_EQ(test::manifest(h.e1()), before) << c.what;
  }
}

TEST(TakeOverStart, AnyOtherFailureIsMoveFailedWithTheEarlierFolder) {
  test::GermanAgain german;
  for (Lang lang : {Lang::De, Lang::En}) {
    // Both languages are held to the same English lead below, so the detail text does not follow
    // the language that is set.
    set_lang(lang);
    // Each pass needs its own home, because the second start in it really does take the data over.
    TakeOverHome h;
    make_library(h.e1(), 2, 1);
    const auto before = test::manifest(h.e1());
    platform::testing::FailureScope scope;
    // Only the next rename fails. The second start further down therefore succeeds with nothing to
    // disarm.
    platform::testing::fail_next(platform::testing::Op::Rename, EACCES);
    auto s = start(h);
    ASSERT_TRUE(s && s->status.ok());
    json p = s->call("get_startup_problem");
    ASSERT_TRUE(p.is_object()) << p;
    EXPECT_EQ(p["kind"], "moveFailed");
    // The path is the folder here, whereas an unreadable catalog is reported with the path of its
    // file.
    EXPECT_EQ(p["dbPath"], h.e1().string());
    const std::string lead =
        "Moving data from " + h.e1().string() + " to " + h.data_dir().string() + " failed: I/O error: ";
    // rfind with position 0 can match at the very beginning only, so this tests that the text
    // starts with the lead.
    EXPECT_EQ(p["detail"].get<std::string>().rfind(lead, 0), 0u) << p["detail"];
    EXPECT_NE(p["detail"].get<std::string>().find("Permission denied"), std::string::npos) << p["detail"];
    EXPECT_EQ(s->bridge.app(), nullptr);
    EXPECT_EQ(test::manifest(h.e1()), before);

    // The next start takes over from the untouched earlier folder.
    auto next = start(h);
    ASSERT_TRUE(next && next->status.ok());
    EXPECT_EQ(next->call("get_startup_problem"), nullptr);
    EXPECT_EQ(next->call("list_local_maps").size(), 2u);
  }
}

TEST(TakeOverStart, TheSetupStepTakesOverForADataFolderStartUpDidNotUse) {
  TakeOverHome h;
  make_library(h.e2(), 4);
  for (std::optional<fs::path> start_up_folder :
       {std::optional<fs::path>{}, std::optional{h.temp().path() / "other"}}) {
    Started s;
    // Filled by hand with no start-up attempt behind it. Whether its folder is empty or a
    // different one, it doesn't match the folder setup() is given, so setup() has to make its own
    // attempt.
    PreStart pre;
    pre.data_dir = start_up_folder;
    ASSERT_TRUE(setup(s.bridge, std::move(pre), folders_of(h.data_dir(), h)).ok());
    EXPECT_EQ(s.call("get_startup_problem"), nullptr);
    EXPECT_EQ(s.call("list_local_maps").size(), 4u);
    EXPECT_TRUE(fs::exists(h.data_dir() / "MOVED-FROM.txt"));
    EXPECT_FALSE(fs::exists(h.temp().path() / "other"));
    // The second pass must begin without a data folder. The four maps and the note left by the
    // first would otherwise mean that nothing is due.
    fs::remove_all(h.data_dir());
  }
}

TEST(TakeOverStart, APreparedRestoreWaitsAndNothingIsTakenOver) {
  TakeOverHome h;
  make_library(h.e1(), 2);
  // The library in the earlier folder would make a take-over due; this marker alone holds it back.
  test::write_file(folders::restoring_dir(h.data_dir()) / "READY", "");
  auto pre = start_up_data(h.lookups());
  ASSERT_TRUE(pre && pre->take_over.ok());
  EXPECT_EQ(pre->take_over->kind, MoveOutcome::Kind::NotNeeded);
  EXPECT_FALSE(fs::exists(h.data_dir()));
  EXPECT_FALSE(fs::exists(h.lock_file()));
}

TEST(TakeOverStart, WithoutALocalDataFolderTheDataAreStillTakenOver) {
  TakeOverHome h;
  make_library(h.e1(), 1);
  test::write_file(data_move::webview_local_storage_dir(h.state_home() / "de.kestrawn.quorvik") / "f", "x");
  folders::Lookups sys;
  // With the data home as the only variable, no local data folder can be worked out. The storage
  // written above exists but can't be found, so the maps move and the storage stays behind.
  sys.env = test::fake_env({{"XDG_DATA_HOME", h.data_home().string()}});
  auto pre = start_up_data(sys);
  ASSERT_TRUE(pre && pre->take_over.ok());
  EXPECT_EQ(pre->take_over->kind, MoveOutcome::Kind::Moved);
  EXPECT_FALSE(fs::exists(h.state_home() / "de.kestrawn.vantrel"));
}

TEST(TakeOverStart, AnotherStartHoldingTheLockEndsThisOneQuietly) {
  TakeOverHome h;
  make_library(h.e1(), 1);
  auto held = h.hold_move_lock();

  // Start-up hands the wish to end back as an empty optional. The setup step ends the process
  // itself, so it runs in a child process; should it return, exit code 3 fails the test.
  EXPECT_FALSE(start_up_data(h.lookups()).has_value());
  // In the setup step the process ends at once, with exit code 0.
  EXPECT_EXIT(
      {
        Bridge bridge;
        (void)setup(bridge, PreStart{}, folders_of(h.data_dir(), h));
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(fs::exists(h.data_dir()));
}

}  // namespace
}  // namespace vantrel::app
