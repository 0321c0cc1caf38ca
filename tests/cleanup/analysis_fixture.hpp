#pragma once
// A fresh catalog with categories of the test's own (the built-in ones
// removed, so that no keyword of theirs takes a test's file name), maps
// written with plain SQL, and the analysis run over it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "cleanup/analysis.hpp"
#include "core/language.hpp"
#include "db/db.hpp"
#include "support/catalog_test.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::test {

// One map row; a category given here is chosen by hand unless `auto_source`.
struct MapRow {
  std::string file;
  std::optional<std::string> display{}, creator{}, version{};
  std::string status = "installed";
  std::optional<std::string> category{};
  bool auto_source = false;
  std::optional<std::string> variant_label{};
  std::optional<int64_t> variant_of{};
  std::optional<std::string> hash{};
  bool standby = false;
  std::optional<std::string> prefix{};
};

class AnalysisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = std::shared_ptr<db::Db>(ok(db::Db::open(dir / "catalog.db")));
    sql("DELETE FROM categories");
  }
  void TearDown() override { set_lang(Lang::De); }

  template <class... A>
  void sql(const std::string& statement, A&&... args) {
    ok(db->with([&](db::Conn& c) { return c.run(statement, std::forward<A>(args)...); }));
  }
  int64_t category(const std::string& name, const std::string& keywords = "[]") {
    return ok(db->with([&](db::Conn& c) -> Result<int64_t> {
      VT_TRY_ASSIGN(int64_t order, c.query_int("SELECT COUNT(*) FROM categories"));
      VT_TRY(c.run("INSERT INTO categories (name, keywords, sort_order) VALUES (?1, ?2, ?3)", name, keywords, order));
      return c.last_insert_rowid();
    }));
  }
  int64_t add(const MapRow& m) { return ok(db->with([&](db::Conn& c) { return add_on(c, m); })); }
  static Result<int64_t> add_on(db::Conn& c, const MapRow& m) {
    const std::optional<std::string> source =
        m.category && !m.auto_source ? std::optional<std::string>("manual") : std::nullopt;
    VT_TRY(c.run("INSERT INTO maps (filename, display_name, creator, version, status, game_mode, category_source, "
                 "variant_label, variant_of, file_hash, standby, pubg_prefix, tags) "
                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, '[]')",
                 m.file, m.display, m.creator, m.version, m.status, m.category, source, m.variant_label, m.variant_of,
                 m.hash, m.standby, m.prefix));
    return c.last_insert_rowid();
  }
  cleanup::Analysis analyse() { return ok(cleanup::cleanup_analysis(*db)); }

  TempDir dir;
  std::shared_ptr<db::Db> db;
};

}  // namespace vantrel::test
