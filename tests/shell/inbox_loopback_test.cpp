// A downloaded map over the loopback carrier: listed in the inbox, taken into
// the library, then in the library's list and gone from the inbox's.
#include <gtest/gtest.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "shell/loopback_support.hpp"

namespace vantrel::shell {
namespace {

using nlohmann::json;

// A file's whole way through three commands, checked after each step both in the JSON answers and
// on the disk. The closing checks are the mirror of the opening ones: one inbox entry and no
// library map at first, one map and an empty inbox at the end.
TEST(InboxOverLoopback, AFileInTheInboxIsTakenInAndListed) {
  // The server runs on a thread of this process, so variables set with setenv reach it. It starts
  // before they are set, so the commands have to look the folders up when they run.
  test::InProcessServer s;
  const auto ugc = s.fixture().temp().path() / "UGC", inbox = s.fixture().temp().path() / "inbox";
  std::filesystem::create_directories(ugc);
  ::setenv("QUORVIK_UGC_FOLDER", ugc.c_str(), 1);
  ::setenv("QUORVIK_INBOX_FOLDER", inbox.c_str(), 1);
  test::write_file(inbox / "Sky Arena v2.pugc", "sky arena bytes");

  auto before = s.command("list_inbox_files", "{}");
  ASSERT_EQ(before.status, 200) << before.body;
  ASSERT_EQ(json::parse(before.body).size(), 1u);

  // nlohmann reads a brace list made up of pairs that begin with a string as an object, and
  // {"Fun"} as a list of one, so tags goes out as ["Fun"].
  json request = {{"sourcePath", (inbox / "Sky Arena v2.pugc").string()},
                  {"targetFilename", "Sky Arena v2.pugc"},
                  {"displayName", "Sky Arena"},
                  {"tags", {"Fun"}}};
  // A key given twice inside the request is refused before anything moves.
  auto twice = s.command("process_inbox_file", "{\"request\":{\"sourcePath\":\"/x.pugc\",\"sourcePath\":" +
                                                   json(request["sourcePath"]).dump() +
                                                   ",\"targetFilename\":\"Sky Arena v2.pugc\"}}");
  // The second sourcePath is the real file: a parser that quietly kept the last value would have
  // run the command and moved it. The request is written as text because a json object holds one
  // value per key.
  EXPECT_NE(twice.status, 200);
  EXPECT_NE(twice.body.find("sourcePath"), std::string::npos) << twice.body;
  EXPECT_TRUE(std::filesystem::exists(inbox / "Sky Arena v2.pugc"));

  auto taken = s.command("process_inbox_file", json{{"request", request}}.dump());
  ASSERT_EQ(taken.status, 200) << taken.body;
  const int64_t id = json::parse(taken.body).get<int64_t>();

  auto maps = json::parse(s.command("list_local_maps", "{}").body);
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(maps[0]["id"], id);
  EXPECT_EQ(maps[0]["displayName"], "Sky Arena");
  EXPECT_EQ(maps[0]["tags"], json({"Fun"}));
  EXPECT_TRUE(std::filesystem::exists(ugc / "Sky Arena v2.pugc"));
  EXPECT_EQ(json::parse(s.command("list_inbox_files", "{}").body).size(), 0u);
  ::unsetenv("QUORVIK_UGC_FOLDER");
  ::unsetenv("QUORVIK_INBOX_FOLDER");
}

}  // namespace
}  // namespace vantrel::shell
