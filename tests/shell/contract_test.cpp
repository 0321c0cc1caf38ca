// The same calls through the bridge directly and through the loopback
// carrier give the same answers: what an end-to-end test drives in serve
// mode is what the window runs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/app/bridge.hpp"
#include "shell/loopback_support.hpp"

namespace vantrel::shell {
namespace {

using nlohmann::json;

struct ContractCall {
  const char* what;
  const char* name;
  std::string body;  // JSON text, or raw bytes when `raw`
  bool raw = false;
  std::map<std::string, std::string> headers = {};
};

TEST(Contract, BridgeAndLoopbackAnswerAlike) {
  test::InProcessServer s;
  const ContractCall calls[] = {
      {"JSON command", "set_whats_new_seen", R"({"version":"0.6.0"})"},
      {"JSON result", "get_whats_new_seen", "{}"},
      {"JSON result with no arguments sent", "get_setup_done", ""},
      {"argument error: missing key", "set_setup_done", "{}"},
      {"argument error: wrong type", "set_fill_infos_not_found", R"({"mapId":"3","on":true})"},
      {"arguments as a list", "set_language", R"(["en"])"},
      {"command error", "set_language", R"({"language":"EN"})"},
      {"unknown command", "set_Language", R"({"language":"en"})"},
      {"raw body to a keyed command", "set_fill_infos_not_found", std::string("\x89PNG\0\x01", 6), true},
      {"synchronous command", "get_startup_problem", "{}"},
      {"version list of no map", "list_map_versions", R"({"mapId":5})"},
      {"name history of no map", "list_filename_history", R"({"mapId":5})"},
      {"rename preview of no map", "preview_rename_map", R"({"id":5})"},
      {"rename of no map", "apply_rename_map", R"({"id":5})"},
      {"restore for no map", "restore_filename", R"({"mapId":5,"filename":"x.pugc"})"},
      {"activating no version", "activate_map_version", R"({"versionId":5})"},
      {"deleting no version", "delete_map_version", R"({"versionId":5})"},
      {"category list", "list_categories", "{}"},
      {"category order refused", "reorder_categories", R"({"ids":[1]})"},
      {"rating refused", "set_map_rating", R"({"ids":[1],"rating":0})"},
      {"name preview of no map", "preview_map_name", R"({"id":5,"update":{"displayName":"x"}})"},
      {"edit record with a bad field", "update_map_metadata", R"({"id":5,"update":{"tags":null}})"},
      {"variant of no map", "set_map_variant", R"({"id":5,"variant":{"label":"Fix"}})"},
      {"trash no map", "trash_map", R"({"id":5})"},
      {"archive no map", "archive_map", R"({"id":5})"},
      {"delete no map for good", "delete_map_for_good", R"({"id":5})"},
      {"empty an empty trash", "empty_trash", "{}"},
      {"purge switch", "get_trash_auto_purge", "{}"},
      {"bulk preview of nothing", "preview_rename_many", R"({"ids":[5]})"},
      {"bulk rename of nothing", "rename_many", R"({"ids":[]})"},
      {"merge preview of one map twice", "preview_version_merge", R"({"a":5,"b":5})"},
      {"undo of no merge", "undo_version_merge", R"({"goneId":5})"},
  };
  for (const auto& c : calls) {
    app::Call call = c.raw ? app::Call::with_bytes(c.name, c.body, c.headers)
                           : app::Call::with_json(c.name, c.body.empty() ? json::object() : json::parse(c.body));
    app::Answer direct = s.fixture().bridge().call_and_wait(std::move(call));

    httplib::Headers h = s.auth();
    for (const auto& [k, v] : c.headers) h.emplace(k, v);
    auto over_http =
        test::http_call(s.port(), "POST", std::string("/ipc/") + c.name, h, c.body,
                        c.raw ? "application/octet-stream" : "application/json");
    EXPECT_EQ(over_http.status, direct.ok ? 200 : 400) << c.what;
    EXPECT_EQ(over_http.body, direct.body) << c.what;
  }
}

}  // namespace
}  // namespace vantrel::shell
