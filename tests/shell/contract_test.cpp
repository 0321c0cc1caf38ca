// The same calls through the bridge directly and through the loopback
// carrier give the same answers: what an end-to-end test drives in serve
// mode is what the window runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/bridge.hpp"
#include "app/command_table.hpp"
#include "core/language.hpp"
#include "db/db.hpp"
#include "shell/loopback_support.hpp"
#include "support/catalog_fixtures.hpp"

namespace vantrel::shell {
namespace {

using nlohmann::json;

// One command to be sent both ways. The headers go into the bridge call and are also added to the
// HTTP request, as with map-id for the raw screenshot body.
struct ContractCall {
  const char* what;
  const char* name;
  std::string body;  // JSON text, or raw bytes when `raw`
  bool raw = false;
  std::map<std::string, std::string> headers = {};
};

TEST(Contract, BridgeAndLoopbackAnswerAlike) {
  test::InProcessServer s;
  // The rows share one server and run in this order, so a value stored by one row, such as version
  // 0.6.0, is what the next one reads. Each row also runs twice on the same state, first directly
  // and then over HTTP, so a new row must give the same answer the second time. Rows about maps or
  // files that do not exist meet this because they change nothing.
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
      {"raw body with headers", "add_screenshot_bytes", std::string("\xff\xd8\xff", 3), true, {{"map-id", "404"}}},
      {"version list of no map", "list_map_versions", R"({"mapId":5})"},
      {"name history of no map", "list_filename_history", R"({"mapId":5})"},
      {"rename preview of no map", "preview_rename_map", R"({"id":5})"},
      {"rename of no map", "apply_rename_map", R"({"id":5})"},
      {"restore for no map", "restore_filename", R"({"mapId":5,"filename":"x.pugc"})"},
      {"activating no version", "activate_map_version", R"({"versionId":5})"},
      {"deleting no version", "delete_map_version", R"({"versionId":5})"},
      {"category list", "list_categories", "{}"},
      {"backup preview", "backup_preview", "{}"},
      {"backup description of no file", "inspect_backup", R"({"path":"/nonexistent/b.zip"})"},
      {"restore of no file", "restore_backup", R"({"path":"/nonexistent/b.zip","ui":null})"},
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
      {"tidy-up name preview of no map", "preview_cleanup_names", R"({"choices":[{"mapId":5,"displayName":"x"}]})"},
      {"tidy-up names of nothing", "apply_cleanup_names", R"({"choices":[],"newPass":true})"},
      {"tidy-up names of no map", "apply_cleanup_names",
       R"({"choices":[{"mapId":5,"displayName":"x","version":null}],"newPass":false})"},
      {"tidy-up choice of the wrong type", "apply_cleanup_names", R"({"choices":[{"mapId":"5"}],"newPass":true})"},
      {"tidy-up pick of an unknown category", "apply_cleanup_categories",
       R"({"picks":[{"mapId":5,"category":"Nowhere"}],"newPass":true})"},
      {"tidy-up pick without its category", "apply_cleanup_categories", R"({"picks":[{"mapId":5}],"newPass":true})"},
      {"tidy-up undo count", "get_cleanup_undo_count", "{}"},
      {"merge preview of one map twice", "preview_version_merge", R"({"a":5,"b":5})"},
      {"undo of no merge", "undo_version_merge", R"({"goneId":5})"},
      {"collection files of the inbox", "list_inbox_collections", "{}"},
      {"inspecting no collection file", "inspect_collection", R"({"path":"/nowhere/x.vantrel"})"},
      {"received collections", "list_collections", "{}"},
      {"missing items of no playlist", "collection_missing", R"({"playlistId":5})"},
      {"declining no suggestion", "decline_collection_match", R"({"itemId":5})"},
      {"confirming with no map", "confirm_collection_match", R"({"itemId":5,"mapId":5})"},
      {"deleting no collection", "delete_collection", R"({"id":5})"},
      {"receive preview of no file", "preview_receive_collection", R"({"path":"/nowhere/x.vantrel"})"},
      {"sender infos of no map", "sender_infos", R"({"mapId":5})"},
      {"adopting a field that is none", "adopt_sender_fields", R"({"itemId":5,"fields":["notes"]})"},
      {"receive of no file", "receive_collection", R"({"path":"/nonexistent/x.vantrel","ownPlaylists":false})"},
      {"group picks of maps gone", "apply_cleanup_groups",
       R"({"picks":[{"kind":"duplicate","keepId":5,"otherId":6,"apply":true},["fix",5,7,false]],"newPass":true})"},
      {"group pick of an unknown kind", "apply_cleanup_groups",
       R"({"picks":[{"kind":"copy","keepId":5,"otherId":6,"apply":true}],"newPass":true})"},
      {"favourites without maps", "apply_cleanup_favorites", R"({"mapIds":[],"playlistName":" ","newPass":true})"},
      {"favourites without a name", "apply_cleanup_favorites", R"({"mapIds":[5],"playlistName":" ","newPass":false})"},
  };
  for (const auto& c : calls) {
    // An empty body stands for no arguments. json::parse would throw on it, so the direct call
    // gets an empty object, while the HTTP request really is sent without a body.
    app::Call call = c.raw ? app::Call::with_bytes(c.name, c.body, c.headers)
                           : app::Call::with_json(c.name, c.body.empty() ? json::object() : json::parse(c.body));
    // The call is moved away here, so the HTTP request below is built from c again.
    app::Answer direct = s.fixture().bridge().call_and_wait(std::move(call));

    httplib::Headers h = s.auth();
    for (const auto& [k, v] : c.headers) h.emplace(k, v);
    auto over_http =
        test::http_call(s.port(), "POST", std::string("/ipc/") + c.name, h, c.body,
                        c.raw ? "application/octet-stream" : "application/json");
    // The bridge only tells success from failure, which the carrier turns into 200 or 400. The
    // bodies are compared as text, so key order and spacing have to agree as well.
    EXPECT_EQ(over_http.status, direct.ok ? 200 : 400) << c.what;
    EXPECT_EQ(over_http.body, direct.body) << c.what;
  }
}

// The cleanup analysis over a small library: the same text both ways, and
// every row's keys in the order the interface's types document.
TEST(Contract, CleanupAnalysisRows) {
  test::InProcessServer s;
  test::GermanAgain german;
  // Each row feeds one part of the analysis. Racing has no keywords, so the suggestion for
  // drift_park.pugc, the one map without a category, has to come from the Drift King map. The two
  // Sand maps share the hash aa and form the duplicate group.
  test::sql_exec(s.fixture().catalog(),
                 "DELETE FROM categories;"
                 "INSERT INTO categories (name, keywords, sort_order) VALUES ('Racing', '[]', 0);"
                 "INSERT INTO maps (filename, status, game_mode, category_source) "
                 "VALUES ('Drift King - Bob.pugc', 'installed', 'Racing', 'manual');"
                 "INSERT INTO maps (filename, display_name, status) VALUES ('drift_park.pugc', 'x', 'installed');"
                 "INSERT INTO maps (filename, display_name, status, file_hash, game_mode, category_source) "
                 "VALUES ('Sand - Bob.pugc', 'Sand', 'installed', 'aa', 'Racing', 'manual'),"
                 "       ('Sand copy - Bob.pugc', 'Sand', 'archived', 'aa', 'Racing', 'manual');");
  ASSERT_EQ(s.fixture().call("set_language", {{"language", "en"}}).ok, true);
  app::Answer direct = s.fixture().bridge().call_and_wait(app::Call::with_json("analyze_cleanup", json::object()));
  // Stops here on a failure, since the text is parsed and indexed further down.
  ASSERT_TRUE(direct.ok) << direct.body;
  auto over_http = s.command("analyze_cleanup");
  EXPECT_EQ(over_http.status, 200);
  EXPECT_EQ(over_http.body, direct.body);

  // Collects the keys in the order they stand in the text. This works with ordered_json only: the
  // plain json type sorts its keys, which would hide a changed order.
  auto keys = [](const nlohmann::ordered_json& o) {
    std::vector<std::string> out;
    for (auto it = o.begin(); it != o.end(); ++it) out.push_back(it.key());
    return out;
  };
  const auto a = nlohmann::ordered_json::parse(direct.body);
  EXPECT_EQ(keys(a), (std::vector<std::string>{"mapCount", "names", "categories", "groups", "firstPlaylist"}));
  // Indexing an empty array of a const json is undefined, so the size is asserted before the first
  // row is read.
  ASSERT_FALSE(a["names"].empty());
  EXPECT_EQ(keys(a["names"][0]),
            (std::vector<std::string>{"mapId", "currentFilename", "displayName", "version", "creator", "category",
                                      "proposedFilename", "sure", "checked", "reason", "storedName", "storedVersion",
                                      "storedCreator"}));
  ASSERT_EQ(a["categories"].size(), 1u);
  EXPECT_EQ(keys(a["categories"][0]),
            (std::vector<std::string>{"mapId", "name", "suggested", "similarTo", "nameContains", "preselected"}));
  EXPECT_EQ(a["categories"][0]["suggested"], "Racing");
  ASSERT_EQ(a["groups"].size(), 1u);
  EXPECT_EQ(keys(a["groups"][0]),
            (std::vector<std::string>{"kind", "keepId", "keepName", "keepFilename", "keepLabel", "otherId", "otherName",
                                      "otherFilename", "otherLabel", "variantLabel", "archiveOriginal"}));
  EXPECT_EQ(a["groups"][0]["kind"], "duplicate");
  // Four maps were inserted, three installed and one archived; the count is 3, though the archived
  // one still appears in the duplicate group.
  EXPECT_EQ(a["mapCount"], 3);
}

}  // namespace
}  // namespace vantrel::shell

namespace vantrel::shell {
namespace {

// Every argument key any command reads.
constexpr const char* kArgumentKeys[] = {"archived", "categoryId", "done",       "id",       "ids",
                                         "key",      "language",   "mapId",      "mapIds",   "name",
                                         "names",    "on",         "options",    "playlistId", "selection",
                                         "version",  "fields",     "filename",   "value"};

// Nested empty arrays: a depth of 3 gives [[[]]].
std::string deep_json(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Requests an attacker or a broken client could send. Each is refused or
// handled, changes nothing it must not, and the server keeps answering.
class Hostile : public ::testing::Test {
 protected:
  // The refusal texts compared below are English. Tests that try to change the language by a
  // refused request switch to German themselves, so that a change to English would show.
  void SetUp() override { set_lang(Lang::En); }
  void TearDown() override { set_lang(Lang::De); }
  // Sends a plain command that has to succeed. The argument only names the preceding request in
  // the failure message.
  void expect_alive(const std::string& after) {
    auto a = s.command("gallery_available");
    EXPECT_EQ(a.status, 200) << "no answer after " << after;
  }
  // GoogleTest builds a new fixture object for each test, so every test has its own server and
  // what one stores is not seen by the next.
  test::InProcessServer s;
};

TEST_F(Hostile, DeepNestingUnderEveryKeyOfEveryCommandIsRefused) {
  // At 140,000 levels the value takes 280,000 bytes, so it is the depth and not the size of the
  // body that gets it refused.
  const std::string deep = deep_json(140'000);
  for (const auto& cmd : app::command_table()) {
    for (const char* key : kArgumentKeys) {
      const std::string what = std::string(cmd.name) + " / " + key;
      // Every key is tried with every command, also where the command does not read that key. The
      // same refusal is expected each time, so the depth check must not depend on which arguments
      // a command looks at.
      auto a = s.command(std::string(cmd.name), std::string("{\"") + key + "\":" + deep + "}");
      EXPECT_EQ(a.status, 400) << what;
      // A command whose body is bytes reads no tree at all: it is no image.
      const std::string refusal = (cmd.flags & app::kBytesBody) ? "No valid image data received."
                                                                 : "The arguments of command " + std::string(cmd.name) +
                                                                       " are nested too deeply (at most 64 levels).";
      // Error bodies are JSON strings, so the expected text is dumped to get the same quotes and
      // escapes.
      EXPECT_EQ(a.body, json(refusal).dump()) << what;
      expect_alive(what);
    }
  }
  // Nesting that any command might need goes through to the command.
  EXPECT_NE(s.command("set_naming_options", R"({"options":)" + deep_json(64) + "}").body.find("nested too deeply"),
            std::string::npos);
  // The surrounding object counts as a level too. With 64 arrays the depth is 65 and the request
  // is refused above; with 63 it is exactly 64, and the complaint comes from the command, which
  // finds the value to be of the wrong type.
  EXPECT_NE(s.command("set_naming_options", R"({"options":)" + deep_json(63) + "}").body.find("invalid args"),
            std::string::npos);
}

TEST_F(Hostile, InvalidUtf8InTheNameAndInTextsIsAnsweredNotFailed) {
  // The percent escapes decode to two bytes that are not UTF-8. Each becomes one U+FFFD, which is
  // why the message below holds the sequence ef bf bd twice.
  auto name = s.command("%ff%fe", "{}");
  EXPECT_EQ(name.status, 400);
  EXPECT_EQ(json::parse(name.body), "Command \xef\xbf\xbd\xef\xbf\xbd not found");
  for (const char* cmd : {"set_language", "create_playlist", "set_whats_new_seen"}) {
    for (const char* key : {"language", "name", "version"}) {
      auto a = s.command(cmd, std::string("{\"") + key + "\":\"a\xff\xc3\"}");
      EXPECT_EQ(a.status, 400) << cmd << " " << key;
      // Parsing with exceptions turned off gives a discarded value for broken JSON, so a body with
      // raw invalid bytes fails this check instead of ending the test by a throw.
      EXPECT_FALSE(json::parse(a.body, nullptr, false).is_discarded()) << cmd << " " << key;
    }
  }
  EXPECT_TRUE(json::parse(s.command("list_playlists").body).is_array());
  // Had create_playlist repaired the name and stored it, the list would now show an a followed by
  // U+FFFD.
  EXPECT_EQ(s.command("list_playlists").body.find("a\xef\xbf\xbd"), std::string::npos);
  expect_alive("invalid UTF-8");
}

TEST_F(Hostile, ARefusedRequestClosesItsConnectionBeforeItsBodyIsRead) {
  test::GermanAgain restore;
  set_lang(Lang::De);
  const std::string host = "Host: 127.0.0.1:" + std::to_string(s.port()) + "\r\n";
  // A complete request with a valid token, whose length 17 is that of {"language":"en"}. If the
  // server took it for a request of its own, the language would change to English.
  const std::string inner = "POST /ipc/set_language HTTP/1.1\r\n" + host + "X-Vantrel-Token: " + s.token() +
                            "\r\nContent-Type: application/json\r\nContent-Length: 17\r\n\r\n{\"language\":\"en\"}";
  // The outer request comes from a foreign origin and announces the inner one as its body.
  const std::string outer = "POST /ipc/set_language HTTP/1.1\r\n" + host + "Origin: http://evil.example\r\n" +
                            "Content-Length: " + std::to_string(inner.size()) + "\r\n\r\n";
  int fd = test::connect_loopback(s.port());
  ASSERT_GE(fd, 0);
  bool closed = false;
  // Only the headers are sent at first, so an answer within this second shows that the refusal
  // does not wait for the announced body.
  std::string first = test::send_and_read(fd, outer, std::chrono::milliseconds(1000), closed);
  EXPECT_TRUE(first.starts_with("HTTP/1.1 403")) << first;
  EXPECT_TRUE(closed) << "the connection stays open after a 403";
  // The body, sent after the refusal, is never taken for a request.
  std::string second = test::send_and_read(fd, inner, std::chrono::milliseconds(500), closed);
  ::close(fd);
  EXPECT_EQ(second.find("200"), std::string::npos) << second;
  // The language is the second witness: it would show a command that was run even if its answer
  // never got back over the closed connection.
  EXPECT_TRUE(is_german());
}

TEST_F(Hostile, PagesAndScriptsInTheAssetScopeAreNotServed) {
  const auto folder = s.fixture().data_dir() / "screenshots" / "3";
  test::write_file(folder / "evil.svg", "<svg xmlns='http://www.w3.org/2000/svg'><script>alert(1)</script></svg>");
  test::write_file(folder / "evil.html", "<script>fetch('/ipc/set_language')</script>");
  // The name says picture but the content is a page, so a check by file extension alone would let
  // this one through.
  test::write_file(folder / "evil.webp", "<html><script>alert(1)</script></html>");
  test::write_file(folder / "fine.webp", test::webp_bytes("ok"));
  for (const char* name : {"evil.svg", "evil.html", "evil.webp", "fine.webp"}) {
    auto a = test::http_call(s.port(), "GET", "/asset/" + (folder / name).string(), s.auth());
    const bool fine = std::string(name) == "fine.webp";
    EXPECT_EQ(a.status, fine ? 200 : 415) << name;
    // The headers are required on the refused answers as well as on the served picture.
    EXPECT_EQ(a.headers.find("X-Content-Type-Options")->second, "nosniff") << name;
    EXPECT_EQ(a.headers.find("Content-Security-Policy")->second, "sandbox; default-src 'none'") << name;
    if (fine) {
      EXPECT_EQ(a.headers.find("Content-Type")->second, "image/webp");
    }
  }
}

TEST_F(Hostile, AnOversizeBodyIsRefusedAndABigPictureStillArrives) {
  test::GermanAgain restore;
  set_lang(Lang::De);
  // Apart from its 22 MiB of padding this is a valid command. Were it accepted, the language would
  // be English afterwards.
  const std::string huge = "{\"language\":\"en\",\"pad\":\"" + std::string(22u << 20, 'x') + "\"}";
  auto a = s.command("set_language", huge);
  EXPECT_NE(a.status, 200);
  EXPECT_TRUE(is_german());
  // A picture of the largest size a command takes is let through to it.
  auto pic = test::http_call(s.port(), "POST", "/ipc/set_language", s.auth(), std::string(20u << 20, 'p'),
                             "application/octet-stream");
  // 20 MiB of raw bytes go to a command that takes named arguments. The complaint about a bytes
  // payload shows that the body got past the size limit and was refused for its kind.
  EXPECT_EQ(pic.status, 400);
  EXPECT_NE(pic.body.find("bytes payload"), std::string::npos) << pic.body.substr(0, 200);
  expect_alive("an oversize body");
}

// The process's resident size and its peak since the last reset, in KiB.
struct Memory {
  // A value of -1 remains when the line was not found.
  long rss_kib = -1, peak_kib = -1;
};
Memory memory_now() {
  Memory m;
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    // Both labels are six characters long. stol skips the blanks that follow and stops at the
    // unit.
    if (line.starts_with("VmRSS:")) m.rss_kib = std::stol(line.substr(6));
    if (line.starts_with("VmHWM:")) m.peak_kib = std::stol(line.substr(6));
  }
  return m;
}
// Starts the peak anew at the present size.
bool reset_peak() {
  // On Linux, writing 5 to this file resets the peak resident size to the current one.
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  // The stream buffers the write, so a refusal by the kernel shows only once it is flushed.
  return bool(out.flush());
}

TEST_F(Hostile, AChunkedBodyIsRefusedBeforeItIsRead) {
  test::GermanAgain restore;
  set_lang(Lang::De);
  // Everything but the transfer encoding is in order, token included, so the chunked body is the
  // one reason for a refusal.
  const std::string head = "POST /ipc/set_language HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(s.port()) +
                           "\r\nX-Vantrel-Token: " + s.token() +
                           "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
  // The first chunk (more would follow without end); the answer comes before it is read.
  const std::string chunk = "11\r\n{\"language\":\"en\"}\r\n";
  int fd = test::connect_loopback(s.port());
  ASSERT_GE(fd, 0);
  bool closed = false;
  // The chunk size 11 is hexadecimal, the 17 bytes of the JSON text. No closing chunk of size zero
  // is sent, so a server that waits for the end of the body would give no answer in this time.
  std::string answer = test::send_and_read(fd, head + chunk, std::chrono::milliseconds(1000), closed);
  ::close(fd);
  // Status 411 asks for a Content-Length, which a chunked request does not carry.
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 411")) << answer.substr(0, 100);
  EXPECT_TRUE(closed) << "the connection stays open after a chunked body";
  EXPECT_TRUE(is_german());
  expect_alive("a chunked body");
}

TEST_F(Hostile, AnAssetLargerThanAnyPictureIsRefusedUnread) {
  const auto big = s.fixture().data_dir() / "thumbnails" / "big.png";
  // The file begins as a real PNG, so its type is no ground for a refusal and the size has to be.
  test::write_file(big, test::png_bytes());
  std::filesystem::resize_file(big, 3ull << 30);  // sparse: no disk taken
  // The server runs in this process, so whatever it reads into memory counts towards the peak
  // measured here.
  ASSERT_TRUE(reset_peak());
  const Memory rest = memory_now();
  auto a = test::http_call(s.port(), "GET", "/asset/" + big.string(), s.auth());
  EXPECT_EQ(a.status, 413);
  EXPECT_TRUE(a.body.empty());
  // The limit is 150 MiB above the size at rest, far less than the 3 GiB the file would need.
  EXPECT_LT(memory_now().peak_kib - rest.rss_kib, 150 * 1024);
  expect_alive("a 3 GiB asset");
}

TEST_F(Hostile, ATwentyMiBJsonByteArrayIsReadWithoutATree) {
  // The array holds about ten million zeros, two bytes of text each. As json values, usually 16
  // bytes apiece, they would take some 160 MiB and break the limit of 150 MiB below.
  std::string body = "[";
  body.reserve(20u << 20);
  while (body.size() < (20u << 20) - 2) body += "0,";
  body += "0]";
  // Measured after the text is built, so that the 20 MiB of the request itself belong to the size
  // at rest.
  ASSERT_TRUE(reset_peak());
  const Memory rest = memory_now();
  // Read whole as bytes: the missing map is what the command then refuses.
  auto a = test::http_call(s.port(), "POST", "/ipc/add_screenshot_bytes", s.auth(), body);
  const Memory after = memory_now();
  EXPECT_EQ(a.status, 400);
  EXPECT_EQ(a.body, json("Map for the image is missing.").dump());
  EXPECT_LT(after.peak_kib - rest.rss_kib, 150 * 1024) << "peak " << after.peak_kib << " KiB, at rest " << rest.rss_kib;
  // Anything but byte values is no image, and is refused as such.
  for (const char* other : {"[256]", "[1,[2]]", "{\"a\":1}", "[1,2", "\"x\""}) {
    // 256 is one above the largest byte, and the other texts are a nested array, an object, a
    // cut-off array and a string. None of them brings the message about the missing map, so the
    // data is checked before the map id.
    auto o = test::http_call(s.port(), "POST", "/ipc/add_screenshot_bytes", s.auth(), other);
    EXPECT_EQ(o.body, json("No valid image data received.").dump()) << other;
  }
  expect_alive("a 20 MiB byte array");
}

TEST_F(Hostile, AnErrorQuotesAHugePathCut) {
  {
    // The inner scope gives the lock back before the commands below use the same catalog. Map 7
    // exists so that the screenshot and rename commands have a map and get as far as the path.
    auto g = s.fixture().bridge().app()->db->lock();
    ASSERT_TRUE(g.ok());
    ASSERT_TRUE(g->conn().exec("INSERT INTO maps (id, filename, status) VALUES (7, 'Seven.pugc', 'installed')").ok());
  }
  // The path is one MiB long. Where a file name is wanted, substr(1) drops the leading slash.
  const std::string huge = "/" + std::string(1 << 20, 'a') + ".pugc";
  const struct {
    const char* name;
    json args;
  } calls[] = {
      {"process_inbox_file", {{"request", {{"sourcePath", huge}, {"targetFilename", "x.pugc"}}}}},
      {"process_inbox_file", {{"request", {{"sourcePath", huge + ".txt"}, {"targetFilename", "x.pugc"}}}}},
      {"process_inbox_file", {{"request", {{"sourcePath", "/tmp/x.pugc"}, {"targetFilename", huge.substr(1)}}}}},
      {"delete_inbox_info", {{"path", huge}}},
      {"add_screenshot_file", {{"mapId", 7}, {"path", huge}}},
      {"restore_filename", {{"mapId", 7}, {"filename", huge.substr(1)}}},
  };
  for (const auto& c : calls) {
    auto a = s.command(c.name, c.args.dump());
    EXPECT_LT(a.body.size(), 1000u) << c.name << ": " << a.body.substr(0, 300);
    // Four letters followed by the ellipsis show that the path is still quoted, only shortened.
    EXPECT_NE(a.body.find("aaaa…"), std::string::npos) << c.name << ": " << a.body.substr(0, 300);
  }
  expect_alive("huge paths");
}

TEST_F(Hostile, SeventyIdleConnectionsDoNotHoldUpARealRequest) {
  std::vector<int> idle;
  // These connections send nothing. If each of them kept a worker waiting, none might be left for
  // the real request.
  for (int i = 0; i < 70; ++i) {
    int fd = test::connect_loopback(s.port());
    ASSERT_GE(fd, 0);
    idle.push_back(fd);
  }
  // A trickling one: half a request line, then nothing.
  bool closed = false;
  (void)test::send_and_read(idle[0], "POST /ipc/gal", std::chrono::milliseconds(0), closed);
  // Gives the server time to accept the connections before the real request arrives.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // The timeout of one second is what makes this a test: a request stuck behind the idle
  // connections fails instead of being answered late.
  auto a = test::http_call(s.port(), "POST", "/ipc/gallery_available", s.auth(), "{}", "application/json",
                           /*timeout_s=*/1);
  EXPECT_EQ(a.status, 200) << "a real request waited behind idle connections";
  // The idle ones are let go of within seconds.
  std::string rest = test::send_and_read(idle[0], "", std::chrono::milliseconds(5000), closed);
  // Checked on the connection with the half request line, which has to be closed by the server
  // within the five seconds of the read above.
  EXPECT_TRUE(closed);
  for (int fd : idle) ::close(fd);
}

}  // namespace
}  // namespace vantrel::shell

namespace vantrel::shell {
namespace {

// Eight clients at once, a thousand mixed commands each (reads, a setting,
// new playlists with a member, selections): every answer is a success, and
// the catalog ends as the answers said.
TEST(Load, EightClientsOfAThousandCommandsEndAsTheyWereTold) {
  test::InProcessServer s;
  const auto ugc = s.fixture().temp().path() / "ugc";
  ::setenv("QUORVIK_UGC_FOLDER", ugc.c_str(), 1);
  constexpr int kMaps = 12, kClients = 8, kCommands = 1000;
  for (int i = 0; i < kMaps; ++i) test::write_file(ugc / ("Map " + std::to_string(i) + ".pugc"), std::to_string(i));
  // The answer is the number of maps as JSON text, here 12.
  ASSERT_EQ(s.command("rescan_library").body, std::to_string(kMaps));
  std::vector<int64_t> maps;
  for (const auto& m : json::parse(s.command("list_local_maps").body)) maps.push_back(m["id"].get<int64_t>());
  ASSERT_EQ(maps.size(), size_t{kMaps});

  // What one client was told. Each thread writes to its own entry only, so no lock is needed, and
  // the entries are read after the threads are joined.
  struct Told {
    std::map<int64_t, std::pair<std::string, int64_t>> playlists;  // id → name, member
    std::vector<std::string> versions;
    std::vector<std::string> faults;
  };
  // Sized before the threads start, because each client keeps a reference to its entry and growing
  // the vector would invalidate it.
  std::vector<Told> told(kClients);
  auto client = [&](int c) {
    Told& t = told[c];
    // The playlist this client made last, or 0 before the first one.
    int64_t mine = 0;
    auto expect_ok = [&](const std::string& name, const json& args) {
      auto a = s.command(name, args.dump());
      if (a.status != 200) t.faults.push_back(name + ": " + std::to_string(a.status) + " " + a.body);
      // A failed command gives null. Its size is 0 and it is no integer, so the callers below need
      // no check of their own to get past it.
      return a.status == 200 ? json::parse(a.body) : json();
    };
    for (int n = 0; n < kCommands; ++n) {
      // Each of the five kinds comes up 200 times per client. Creating a playlist sends a second
      // command to add the member, so a client sends somewhat more than a thousand requests.
      switch (n % 5) {
        case 0:
          if (expect_ok("list_local_maps", json::object()).size() != size_t{kMaps}) t.faults.push_back("maps lost");
          break;
        case 1: {
          // Client and step make the text unique: client 3 at step 6 sends 3.6.
          std::string v = std::to_string(c) + "." + std::to_string(n);
          expect_ok("set_whats_new_seen", {{"version", v}});
          t.versions.push_back(v);
          break;
        }
        case 2: {
          std::string name = "c" + std::to_string(c) + "-" + std::to_string(n);
          json id = expect_ok("create_playlist", {{"name", name}});
          if (!id.is_number_integer()) break;
          // Spreads the members over the maps: client 3 at step 7 takes index 10 of 12.
          int64_t member = maps[static_cast<size_t>(c + n) % maps.size()];
          expect_ok("add_to_playlist", {{"playlistId", id}, {"mapIds", {member}}});
          t.playlists[id.get<int64_t>()] = {name, member};
          mine = id.get<int64_t>();
          break;
        }
        case 3:
          if (mine) {
            json out = expect_ok("select_playlist", {{"selection", mine}});
            // A null result is passed over, since indexing it for skipped would tell nothing about
            // the maps.
            if (!out.is_null() && !out["skipped"].empty()) t.faults.push_back("skipped: " + out.dump());
          }
          break;
        // This branch gets steps 4, 9, 14 and so on, which are even and odd in turn, so the two
        // reads alternate.
        default: expect_ok(n % 2 ? "list_playlists" : "get_pubg_selection", json::object()); break;
      }
    }
  };
  std::vector<std::thread> threads;
  for (int c = 0; c < kClients; ++c) threads.emplace_back(client, c);
  for (auto& th : threads) th.join();
  ::unsetenv("QUORVIK_UGC_FOLDER");

  std::set<std::string> versions;
  std::map<int64_t, std::pair<std::string, int64_t>> playlists;
  for (const auto& t : told) {
    // GoogleTest evaluates the streamed message only when the check fails, so front() is not
    // called on an empty list.
    EXPECT_TRUE(t.faults.empty()) << t.faults.size() << " faults, first: " << t.faults.front().substr(0, 300);
    versions.insert(t.versions.begin(), t.versions.end());
    // insert keeps an entry that is already there. Had two clients been told the same id, the
    // total below would fall short of 8 * 1000 / 5 = 1600.
    playlists.insert(t.playlists.begin(), t.playlists.end());
  }
  EXPECT_EQ(playlists.size(), size_t{kClients * kCommands / 5});
  std::map<int64_t, std::pair<std::string, int64_t>> stored;
  for (const auto& p : json::parse(s.command("list_playlists").body)) {
    // The favourites and quick playlists were not created by the clients and so are not among
    // those they were told of.
    if (p["isFavorites"].get<bool>() || p["isQuick"].get<bool>()) continue;
    ASSERT_EQ(p["mapIds"].size(), 1u) << p.dump();
    stored[p["id"].get<int64_t>()] = {p["name"].get<std::string>(), p["mapIds"][0].get<int64_t>()};
  }
  // Compares id, name and member of every playlist, so a member that ended up in another client's
  // playlist is noticed too.
  EXPECT_EQ(stored, playlists);
  // Which client wrote last is not fixed, so any version that was sent will do, but a mixed or
  // lost value will not.
  EXPECT_EQ(versions.count(json::parse(s.command("get_whats_new_seen").body).get<std::string>()), 1u);
  size_t files = 0;
  // Both folders are added up, so a map counts wherever the last selection left it, while a lost
  // or doubled file changes the sum of 12.
  for (const auto& folder : {ugc, ugc / "_Standby"})
    for (const auto& n : test::file_names_in(folder)) files += n.ends_with(".pugc");
  EXPECT_EQ(files, size_t{kMaps});
}

}  // namespace
}  // namespace vantrel::shell
