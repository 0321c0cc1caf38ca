// A pasted picture over the loopback carrier: sent as a raw body, listed,
// and served back by the asset protocol from the data folder only.
#include <gtest/gtest.h>

#include <cstdio>

#include <nlohmann/json.hpp>

#include "db/db.hpp"
#include "db/map_writes.hpp"
#include "shell/loopback_support.hpp"

namespace vantrel::shell {
namespace {

using nlohmann::json;

// Every byte as %XX, which the asset protocol decodes like any other escape.
std::string escaped(const std::string& path) {
  std::string out;
  for (unsigned char c : path) {
    char b[4];
    std::snprintf(b, sizeof b, "%%%02X", c);
    out += b;
  }
  return out;
}

TEST(PicturesOverLoopback, APastedImageIsStoredListedAndServedBack) {
  test::InProcessServer s;
  auto& db = *s.fixture().bridge().app()->db;
  auto map = db.with([](db::Conn& c) {
    return db::upsert_map_by_filename(c, "Alpha.pugc", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                      std::nullopt);
  });
  ASSERT_TRUE(map.ok());
  const std::string image = std::string("\x89PNG\r\n\x1a\n\0\x01\x02", 11);

  auto headers = s.auth();
  headers.emplace("map-id", std::to_string(*map));
  auto added = test::http_call(s.port(), "POST", "/ipc/add_screenshot_bytes", headers, image,
                               "application/octet-stream");
  ASSERT_EQ(added.status, 200) << added.body;
  const int64_t id = json::parse(added.body).get<int64_t>();

  auto listed = s.command("list_screenshots", json{{"mapId", *map}}.dump());
  ASSERT_EQ(listed.status, 200) << listed.body;
  auto shots = json::parse(listed.body);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0]["id"], id);
  const std::string path = shots[0]["path"];

  auto served = test::http_call(s.port(), "GET", "/asset/" + escaped(path), s.auth());
  EXPECT_EQ(served.status, 200);
  EXPECT_EQ(served.body, image);

  // The same bytes outside the granted folders are not served.
  const auto outside = s.fixture().temp().path() / "copy.png";
  test::write_file(outside, image);
  EXPECT_EQ(test::http_call(s.port(), "GET", "/asset/" + escaped(outside.string()), s.auth()).status, 403);
}

}  // namespace
}  // namespace vantrel::shell
