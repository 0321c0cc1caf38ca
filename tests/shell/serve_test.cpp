// The real program in serve mode, on fresh temporary folders.
#include <algorithm>
#include <thread>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "shell/loopback_support.hpp"
#include "support/catalog_fixtures.hpp"

namespace vantrel::shell {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

json answer(const test::HttpAnswer& a) { return a.body.empty() ? json("<no body>") : json::parse(a.body); }

TEST(Serve, FreshStartAnswersTheCoreCommands) {
  test::TempDir home;
  test::ServeProcess p(home);
  EXPECT_EQ(p.token().size(), 64u);
  EXPECT_EQ(p.token().find_first_not_of("0123456789abcdef"), std::string::npos);

  EXPECT_EQ(answer(p.command("get_startup_problem")), nullptr);
  EXPECT_EQ(answer(p.command("gallery_available")), false);
  EXPECT_EQ(answer(p.command("set_language", R"({"language":"xx"})")),
            "Das hat nicht geklappt.\nTechnische Angabe: Configuration error: unsupported language: xx");
  EXPECT_EQ(answer(p.command("set_language", R"({"language":"en"})")), nullptr);
  EXPECT_EQ(answer(p.command("set_language", R"({"language":"xx"})")),
            "That didn't work.\nTechnical details: Configuration error: unsupported language: xx");
  EXPECT_EQ(answer(p.command("backup_file_name")).get<std::string>().rfind("Vantrel-Backup-", 0), 0u);

  EXPECT_EQ(answer(p.command("get_setup_done")), false);
  EXPECT_EQ(answer(p.command("set_setup_done", R"({"done":true})")), nullptr);
  EXPECT_EQ(answer(p.command("get_setup_done")), true);
  EXPECT_EQ(answer(p.command("get_whats_new_seen")), nullptr);
  EXPECT_EQ(answer(p.command("set_whats_new_seen", R"({"version":"0.6.0"})")), nullptr);
  EXPECT_EQ(answer(p.command("get_whats_new_seen")), "0.6.0");
  EXPECT_EQ(answer(p.command("set_fill_infos_not_found", R"({"mapId":9,"on":true})")), nullptr);
  EXPECT_EQ(answer(p.command("get_fill_infos_not_found")), json::parse("[9]"));
  EXPECT_EQ(answer(p.command("take_restored_ui")), nullptr);
  test::write_file(home.path() / "data" / "de.kestrawn.vantrel" / "restored-ui.json", R"({"pugc.x":"1","y":"2"})");
  EXPECT_EQ(answer(p.command("take_restored_ui")), R"({"pugc.x":"1"})");
  EXPECT_EQ(answer(p.command("take_restored_ui")), nullptr);
  EXPECT_EQ(answer(p.command("no_such_command")), "Command no_such_command not found");
}

// A descriptor the program holds without knowing it (as it once held its
// accepted connections): the successor must not inherit it, or it stays open,
// unanswered, for as long as the successor runs.
TEST(Serve, RestartAnswersTheCallerAndTheSuccessorInheritsNoDescriptor) {
  test::TempDir home;
  int inherited[2];
  ASSERT_EQ(::pipe(inherited), 0);  // not close-on-exec: the first process holds the write end
  test::ServeProcess p(home);
  ::close(inherited[1]);
  const std::string first_token = p.token();

  auto a = p.command("restart_app", "{}", 10);
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, "null");
  EXPECT_EQ(p.wait_exit(std::chrono::seconds(10)), 0);
  ASSERT_TRUE(p.read_address()) << p.last_line();
  EXPECT_NE(p.token(), first_token);
  EXPECT_EQ(answer(p.command("get_startup_problem")), nullptr);

  pollfd pf{inherited[0], POLLIN, 0};
  char c;
  EXPECT_TRUE(::poll(&pf, 1, 5000) == 1 && ::read(inherited[0], &c, 1) == 0) << "the successor holds the descriptor";
  ::close(inherited[0]);
  // The successor runs under the program's name.
  auto successors = p.group_members();
  ASSERT_EQ(successors.size(), 1u);
  EXPECT_EQ(test::read_file("/proc/" + std::to_string(successors[0]) + "/comm"), "vantrel\n");
}

// Two programs on one data folder, both selecting playlists over and over:
// their placements take turns, so every file keeps one plain name and the
// catalog still finds every map where it says it is.
TEST(Serve, TwoProgramsSelectingAtOnceKeepNamesAndCatalogSound) {
  test::TempDir home;
  const fs::path ugc = home.path() / "ugc";
  constexpr int kMaps = 60;
  for (int i = 1; i <= kMaps; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "Map %02d by Tester.pugc", i);
    test::write_file(ugc / name, "bytes of " + std::string(name));
  }
  test::ServeProcess first(home);
  ASSERT_EQ(answer(first.command("rescan_library")), kMaps);
  std::vector<int64_t> ids;
  for (const auto& m : answer(first.command("list_local_maps"))) ids.push_back(m["id"].get<int64_t>());
  ASSERT_EQ(ids.size(), size_t{kMaps});
  auto make_list = [&](const char* name, std::vector<int64_t> members) {
    int64_t id = answer(first.command("create_playlist", json{{"name", name}}.dump())).get<int64_t>();
    EXPECT_EQ(first.command("add_to_playlist", json{{"playlistId", id}, {"mapIds", members}}.dump()).status, 200);
    return id;
  };
  const int64_t a = make_list("A", {ids.begin(), ids.begin() + 40});
  const int64_t b = make_list("B", {ids.begin() + 20, ids.end()});
  test::ServeProcess second(home);

  // Each selection, run alone, moves every file it plans to and skips none.
  auto loop = [&](test::ServeProcess& p, int64_t x, int64_t y, std::vector<std::string>& faults) {
    for (int i = 0; i < 15; ++i)
      for (int64_t list : {x, y}) {
        auto r = p.command("select_playlist", json{{"selection", list}}.dump());
        if (r.status != 200 || !answer(r)["skipped"].empty()) faults.push_back(std::to_string(r.status) + " " + r.body);
      }
  };
  std::vector<std::string> f1, f2;
  std::thread t1([&] { loop(first, a, b, f1); });
  std::thread t2([&] { loop(second, b, a, f2); });
  t1.join();
  t2.join();
  EXPECT_TRUE(f1.empty()) << f1.size() << " faults, first: " << f1.front().substr(0, 300);
  EXPECT_TRUE(f2.empty()) << f2.size() << " faults, first: " << f2.front().substr(0, 300);
  std::vector<std::string> names = test::file_names_in(ugc), parked = test::file_names_in(ugc / "_Standby");
  names.erase(std::remove(names.begin(), names.end(), "_Standby"), names.end());
  EXPECT_EQ(names.size() + parked.size(), size_t{kMaps});
  for (const auto& n : names) EXPECT_EQ(n.find(" #"), std::string::npos) << n;
  for (const auto& n : parked) EXPECT_EQ(n.find(" #"), std::string::npos) << n;
  for (test::ServeProcess* p : {&first, &second}) {
    for (const auto& m : answer(p->command("list_local_maps"))) {
      const fs::path folder = m["standby"].get<bool>() ? ugc / "_Standby" : ugc;
      EXPECT_TRUE(fs::exists(folder / m["filename"].get<std::string>())) << m["filename"];
    }
  }
}

TEST(Serve, StartupProblemsReachTheInterface) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    const char* kind;
  };
  const Case cases[] = {
      {"schema 19",
       [](const std::filesystem::path& db) {
         test::sql_exec(db,
                        "CREATE TABLE schema_version (version INTEGER PRIMARY KEY, applied_at TEXT); "
                        "INSERT INTO schema_version (version) VALUES (19);");
       },
       "tooNew"},
      {"not a database", [](const std::filesystem::path& db) { test::write_file(db, std::string(2048, 'z')); },
       "failed"},
  };
  for (const auto& c : cases) {
    test::TempDir home;
    const auto db = home.path() / "data" / "de.kestrawn.vantrel" / "catalog.db";
    std::filesystem::create_directories(db.parent_path());
    c.make(db);
    const std::string before = test::read_file(db);
    test::ServeProcess p(home);
    json problem = answer(p.command("get_startup_problem"));
    ASSERT_TRUE(problem.is_object()) << c.what << ": " << problem;
    EXPECT_EQ(problem["kind"], c.kind) << c.what;
    EXPECT_EQ(problem["dbPath"], db.string()) << c.what;
    EXPECT_FALSE(problem["detail"].get<std::string>().empty());
    EXPECT_EQ(answer(p.command("get_setup_done")),
              "invalid args `state` for command `get_setup_done`: the application state is not registered");
    EXPECT_EQ(test::read_file(db), before) << c.what;
  }
}

// The launch token opens every command: it never reaches a log line, also
// with every record written, for accepted and refused calls alike.
TEST(Serve, TheTokenIsNeverLogged) {
  test::TempDir home;
  const auto log = home.path() / "stderr.txt";
  std::string token;
  {
    test::ServeProcess p(home, {}, {"QUORVIK_LOG=trace"}, log);
    token = p.token();
    EXPECT_EQ(answer(p.command("get_setup_done")), false);
    auto refused = test::http_call(p.port(), "POST", "/ipc/get_setup_done", {{"X-Vantrel-Token", token + "0"}}, "{}");
    EXPECT_EQ(refused.status, 403);
    auto asset = test::http_call(p.port(), "GET", "/asset/%2Fnowhere%2Fx.png?token=" + token, {});
    EXPECT_EQ(asset.status, 403);
  }
  const std::string text = test::read_file(log);
  EXPECT_NE(text.find("Opening DB at"), std::string::npos) << "the log was not captured";
  EXPECT_EQ(text.find(token), std::string::npos);
}

// The catalog's own records (the copy before a migration among them) go
// through the program's logger: without a filter only errors reach stderr,
// and stdout carries nothing before the address line (the constructor reads
// the first line and wants the address there).
TEST(Serve, CatalogRecordsKeepToTheLoggerAndItsFilter) {
  for (bool with_filter : {false, true}) {
    test::TempDir home;
    const auto db = home.path() / "data" / "de.kestrawn.vantrel" / "catalog.db";
    std::filesystem::create_directories(db.parent_path());
    test::make_catalog(db, 12);
    const auto log = home.path() / "stderr.txt";
    std::vector<std::string> env;
    if (with_filter) env.push_back("QUORVIK_LOG=quorvik_lib::db=info");
    test::ServeProcess p(home, {}, env, log);
    EXPECT_EQ(answer(p.command("get_startup_problem")), nullptr);
    EXPECT_TRUE(std::filesystem::exists(db.string() + ".bak-v12")) << "no copy was made before the migration";
    const std::string text = test::read_file(log);
    if (with_filter) {
      EXPECT_NE(text.find(" INFO quorvik_lib::db: DB-Sicherung vor Migration: "), std::string::npos) << text;
    } else {
      EXPECT_EQ(text, "");
    }
  }
}

TEST(Serve, ListensOnTheAskedPort) {
  test::TempDir home;
  uint16_t port = 0;
  {
    test::InProcessServer probe;  // a port that was free a moment ago
    port = static_cast<uint16_t>(probe.port());
  }
  test::ServeProcess p(home, {"--port", std::to_string(port)});
  EXPECT_EQ(p.port(), port);
  EXPECT_EQ(p.last_line(), "Vantrel listening on http://127.0.0.1:" + std::to_string(port) + "/#token=" + p.token());
}

}  // namespace
}  // namespace vantrel::shell
