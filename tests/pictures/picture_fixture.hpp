#pragma once
// A data folder with its catalog after the setup step, maps made through the
// upsert, tiny images by their leading bytes, and the calls the interface
// makes (JSON and raw bodies), each answer as JSON.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "core/language.hpp"
#include "db/db.hpp"
#include "db/map_writes.hpp"
#include "db/screenshots.hpp"
#include "pictures/screenshots.hpp"
#include "support/bridge_fixture.hpp"
#include "support/catalog_test.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::test {

// The leading bytes of each type and a tail that makes the image unique.
inline std::string png(const std::string& tail = "") { return std::string("\x89PNG\r\n\x1a\n", 8) + tail; }
inline std::string jpeg(const std::string& tail = "") { return "\xff\xd8\xff" + tail; }
inline std::string webp(const std::string& tail = "") { return std::string("RIFF\x10\0\0\0WEBP", 12) + tail; }

class PictureTest : public ::testing::Test {
 protected:
  void TearDown() override { set_lang(Lang::De); }

  AppState& app() { return *b.bridge().app(); }
  db::Db& db() { return *app().db; }
  std::filesystem::path data() { return app().data_dir; }
  std::filesystem::path root() { return data() / "screenshots"; }
  std::filesystem::path folder(int64_t map_id) { return screenshots::picture_folder(root(), map_id); }

  int64_t add_map(const std::string& filename) {
    return ok(db().with([&](db::Conn& c) {
      return db::upsert_map_by_filename(c, filename, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                        std::nullopt);
    }));
  }
  int64_t add(int64_t map_id, const std::string& bytes, db::ScreenshotOrigin origin = db::ScreenshotOrigin::External) {
    return ok(screenshots::add_screenshot(db(), root(), map_id, bytes, origin));
  }
  std::vector<db::Screenshot> list(int64_t map_id) { return ok(db::list_screenshots_of_map(db(), map_id)); }

  // Catalog access for states the commands do not make themselves.
  void sql(const std::string& statement) {
    ok(db().with([&](db::Conn& c) { return c.exec(statement); }));
  }
  std::optional<std::string> text(const std::string& query) {
    return ok(db().with([&](db::Conn& c) { return c.query_opt_text(query); }));
  }
  int64_t count(const std::string& query) {
    return ok(db().with([&](db::Conn& c) { return c.query_int(query); }));
  }

  // A command's answer: the result, or the error text as a JSON string.
  app::Answer call(const std::string& name, nlohmann::json args) { return b.call(name, std::move(args)); }
  app::Answer call_raw(const std::string& name, std::string body, std::map<std::string, std::string> headers) {
    return b.bridge().call_and_wait(app::Call::with_bytes(name, std::move(body), std::move(headers)));
  }
  nlohmann::json ok_json(const app::Answer& a) {
    EXPECT_TRUE(a.ok) << a.body;
    return nlohmann::json::parse(a.body);
  }
  std::string refused(const app::Answer& a) {
    EXPECT_FALSE(a.ok) << "succeeded: " << a.body;
    return nlohmann::json::parse(a.body).get<std::string>();
  }

  BridgeFixture b;
};

}  // namespace vantrel::test
