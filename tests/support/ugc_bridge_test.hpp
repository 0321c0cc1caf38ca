#pragma once
// Commands through the bridge over a temporary UGC folder (given to the
// program through QUORVIK_UGC_FOLDER), in English, with raw catalog access
// for states the commands cannot make by themselves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

#include "core/language.hpp"
#include "db/db.hpp"
#include "support/bridge_fixture.hpp"

namespace vantrel::test {

class UgcBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ugc = b.temp().path() / "UGC";
    std::filesystem::create_directories(ugc);
    ::setenv("QUORVIK_UGC_FOLDER", ugc.c_str(), 1);
    set_lang(Lang::En);
  }
  void TearDown() override {
    ::unsetenv("QUORVIK_UGC_FOLDER");
    set_lang(Lang::De);
  }

  // A map file "<name>.pugc" holding its name for each of `names`, then a scan.
  void scanned_maps(std::initializer_list<const char*> names) {
    for (const char* name : names) std::ofstream(ugc / (std::string(name) + ".pugc"), std::ios::binary) << name;
    ok("rescan_library");
  }

  // The answer of a call that must succeed, and the text of one that must fail.
  nlohmann::json ok(const std::string& name, nlohmann::json args = nlohmann::json::object()) {
    auto a = b.call(name, std::move(args));
    EXPECT_TRUE(a.ok) << name << ": " << a.body;
    return nlohmann::json::parse(a.body);
  }
  std::string refused(const std::string& name, nlohmann::json args = nlohmann::json::object()) {
    auto a = b.call(name, std::move(args));
    EXPECT_FALSE(a.ok) << name << " succeeded: " << a.body;
    return nlohmann::json::parse(a.body).get<std::string>();
  }
  void sql(const std::string& statement) {
    auto g = b.bridge().app()->db->lock();
    ASSERT_TRUE(g.ok());
    auto r = g->conn().exec(statement);
    ASSERT_TRUE(r.ok()) << statement << ": " << r.error().display();
  }
  int64_t q(const std::string& query) {
    auto g = b.bridge().app()->db->lock();
    EXPECT_TRUE(g.ok());
    auto r = g->conn().query_int(query);
    EXPECT_TRUE(r.ok()) << query;
    return r.ok() ? *r : -1;
  }

  BridgeFixture b;
  std::filesystem::path ugc;
};

}  // namespace vantrel::test
