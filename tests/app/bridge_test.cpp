#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/bridge.hpp"
#include "app/command_table.hpp"
#include "app/thread_pool.hpp"
#include "core/app_state.hpp"
#include "db/db.hpp"
#include "core/language.hpp"
#include "support/bridge_fixture.hpp"

namespace vantrel::app {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

TEST(CommandTable, SortedUniqueAndFoundOnlyByExactName) {
  auto table = command_table();
  ASSERT_FALSE(table.empty());
  for (size_t i = 1; i < table.size(); ++i) EXPECT_LT(table[i - 1].name, table[i].name);
  for (const auto& c : table) EXPECT_EQ(find_command(c.name), &c);
  EXPECT_EQ(find_command("Set_language"), nullptr);
  EXPECT_EQ(find_command("set_languag"), nullptr);
  EXPECT_EQ(find_command("set_language "), nullptr);
  int sync = 0;
  for (const auto& c : table) sync += (c.flags & kSync) ? 1 : 0;
  EXPECT_LE(sync, 6);
}

TEST(Bridge, LanguageSwitchesLaterErrorTexts) {
  test::GermanAgain restore;
  test::BridgeFixture f;
  EXPECT_EQ(f.call_json("set_language", json{{"language", "xx"}}),
            "Das hat nicht geklappt.\nTechnische Angabe: Configuration error: unsupported language: xx");
  EXPECT_EQ(f.call_json("set_language", json{{"language", "en"}}), nullptr);
  EXPECT_FALSE(is_german());
  // Other case, another code, the empty text: refused, flag unchanged.
  for (const char* bad : {"DE", "fr", ""}) {
    auto a = f.call("set_language", json{{"language", bad}});
    EXPECT_FALSE(a.ok);
    EXPECT_NE(a.body.find(std::string("unsupported language: ") + bad + "\""), std::string::npos) << a.body;
    EXPECT_EQ(a.body.find("Technische Angabe"), std::string::npos) << a.body;
    EXPECT_FALSE(is_german());
  }
  EXPECT_EQ(f.call_json("backup_file_name").get<std::string>().rfind("Vantrel-Backup-", 0), 0u);
  EXPECT_EQ(f.call_json("set_language", json{{"language", "de"}}), nullptr);
  EXPECT_TRUE(is_german());
  EXPECT_EQ(f.call_json("backup_file_name").get<std::string>().rfind("Vantrel-Sicherung-", 0), 0u);
  EXPECT_EQ(f.call_json("set_language", json{{"language", 1}}),
            "invalid args `language` for command `set_language`: invalid type: integer `1`, expected a string");
  EXPECT_EQ(f.call_json("set_language"),
            "invalid args `language` for command `set_language`: command set_language missing required key language");
}

TEST(Bridge, UnknownNamesAreNotCommands) {
  test::BridgeFixture f;
  bool answered = false;
  EXPECT_FALSE(f.bridge().invoke_handler(Call::with_json("Get_setup_done"), [&](Answer) { answered = true; }));
  EXPECT_FALSE(answered);
  EXPECT_EQ(f.call_json("Get_setup_done"), "Command Get_setup_done not found");
  EXPECT_FALSE(f.call("no_such_command").ok);
}

TEST(Bridge, GalleryUnavailableAndRestartAsksTheCarrier) {
  test::BridgeFixture f;
  EXPECT_EQ(f.call_json("gallery_available", json{{"anything", 1}}), false);
  int restarts = 0;
  f.bridge().set_host(Host{[&] { ++restarts; }});
  f.call("restart_app");
  EXPECT_EQ(restarts, 1);
}

// A value nested far deeper than a carrier lets through (a caller of the
// bridge itself may build one): the handler reads it in place, and nothing
// walks it recursively.
TEST(Bridge, DeeplyNestedArgumentIsReadInPlace) {
  test::BridgeFixture f;
  json deep;
  json* inner = &deep;
  for (int i = 0; i < 300'000; ++i) {
    *inner = json::array({nullptr});
    inner = &(*inner)[0];
  }
  Answer a = f.bridge().call_and_wait(Call::with_json("set_naming_options", json{{"options", std::move(deep)}}));
  EXPECT_FALSE(a.ok);
  EXPECT_NE(a.body.find("invalid length 1, expected 3"), std::string::npos) << a.body;
}

TEST(Bridge, WithoutApplicationStateCommandsNameTheMissingState) {
  test::BridgeFixture f(/*run_setup=*/false);
  EXPECT_EQ(f.call_json("get_setup_done"),
            "invalid args `state` for command `get_setup_done`: the application state is not registered");
  EXPECT_EQ(f.call_json("get_startup_problem"),
            "invalid args `state` for command `get_startup_problem`: the application state is not registered");
  // The first registration of a type stays.
  EXPECT_TRUE(f.bridge().register_startup(StartupState{"/x", std::nullopt}));
  EXPECT_FALSE(f.bridge().register_startup(StartupState{"/y", StartupProblem{}}));
  EXPECT_EQ(f.call_json("get_startup_problem"), nullptr);
}

TEST(Bridge, TasksRunConcurrently) {
  test::BridgeFixture f;
  // Many tasks at once all get their own answer.
  std::vector<std::future<Answer>> answers;
  for (int i = 0; i < 64; ++i) {
    answers.push_back(std::async(std::launch::async, [&, i] {
      return f.bridge().call_and_wait(
          Call::with_json("set_whats_new_seen", json{{"version", "v" + std::to_string(i)}}));
    }));
  }
  for (auto& a : answers) EXPECT_TRUE(a.get().ok);
}

// A fault that left the catalog's lock broken must not leave a call
// unanswered: every command that needs the catalog answers with the Db
// error, in the current language; the others go on working.
TEST(Bridge, BrokenCatalogLockStillAnswersEveryCall) {
  test::GermanAgain restore;
  test::BridgeFixture f;
  f.bridge().app()->db->poison_for_test();
  for (Lang lang : {Lang::De, Lang::En}) {
    set_lang(lang);
    const std::string want = error_answer(Error::db("DB-Mutex poisoned")).body;
    ASSERT_NE(want.find("DB-Mutex poisoned"), std::string::npos);
    for (auto [name, args] : {std::pair{"get_setup_done", json::object()},
                              std::pair{"set_setup_done", json{{"done", true}}},
                              std::pair{"get_whats_new_seen", json::object()},
                              std::pair{"set_fill_infos_not_found", json{{"mapId", 1}, {"on", true}}},
                              std::pair{"list_playlists", json::object()}}) {
      Answer a = f.call(name, args);
      EXPECT_FALSE(a.ok) << name;
      EXPECT_EQ(a.body, want) << name;
    }
  }
  EXPECT_EQ(f.call_json("get_startup_problem"), nullptr);
}

TEST(ThreadPool, SlowJobDoesNotHoldUpLaterOnes) {
  ThreadPool pool("test", 1, 8);
  std::promise<void> release;
  auto released = release.get_future().share();
  pool.submit([released] { released.wait(); });
  std::promise<void> quick;
  auto quick_done = quick.get_future();
  pool.submit([&] { quick.set_value(); });
  EXPECT_EQ(quick_done.wait_for(10s), std::future_status::ready);
  release.set_value();
}

// Idle threads watch the queue for a while before they sleep, and a job is
// handed to a watcher without a wake-up. Jobs that arrive just as a watcher
// gives up, or several at once while one watches, must still start while a
// thread is free: here one of two threads is held the whole time.
TEST(ThreadPool, JobsArrivingAroundTheWatchStillStartWhileAThreadIsFree) {
  ThreadPool pool("test", 2, 2);
  std::promise<void> release;
  auto released = release.get_future().share();
  pool.submit([released] { released.wait(); });
  for (int gap_us : {0, 20, 45, 50, 55, 80, 200, 2000}) {
    for (int i = 0; i < 20; ++i) {
      std::this_thread::sleep_for(std::chrono::microseconds(gap_us));
      std::promise<void> done;
      auto f = done.get_future();
      pool.submit([&] { done.set_value(); });
      ASSERT_EQ(f.wait_for(10s), std::future_status::ready) << "gap " << gap_us << " us";
    }
  }
  // Bursts from several threads at once.
  std::atomic<int> ran{0};
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t) {
    senders.emplace_back([&] {
      for (int i = 0; i < 200; ++i) pool.submit([&] { ran++; });
    });
  }
  for (auto& t : senders) t.join();
  for (int i = 0; i < 1000 && ran.load() < 800; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(ran.load(), 800);
  release.set_value();
}

TEST(ThreadPool, FinishesQueuedJobsBeforeItEnds) {
  std::atomic<int> ran{0};
  {
    ThreadPool pool("test", 2, 2);
    for (int i = 0; i < 100; ++i) pool.submit([&] { ran++; });
  }
  EXPECT_EQ(ran.load(), 100);
}

}  // namespace
}  // namespace vantrel::app
