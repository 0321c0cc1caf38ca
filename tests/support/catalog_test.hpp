#pragma once
// A fresh catalog per test with its connection held, and helpers for the
// table operations' tests: unwrapping results, both texts of a refusal, a
// map written through the map row writes.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/language.hpp"
#include "db/db.hpp"
#include "db/map_record.hpp"
#include "db/map_writes.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::test {

template <class T>
T ok(Result<T> r) {
  if (!r) throw std::runtime_error(r.error().debug());
  return std::move(r).value();
}
inline void ok(Status s) {
  if (!s) throw std::runtime_error(s.error().debug());
}

// The German and the English text of the User error that `f()` gives, each
// made under its language flag; German again afterwards. Fails the test when
// `f()` succeeds or gives another kind.
struct Texts {
  std::string de, en;
  bool operator==(const Texts&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Texts& t) { return os << "{" << t.de << " | " << t.en << "}"; }

template <class F>
Texts refusal(F&& f) {
  Texts out;
  for (Lang l : {Lang::De, Lang::En}) {
    set_lang(l);
    auto r = f();
    if (r.ok()) {
      ADD_FAILURE() << "expected a refusal";
    } else {
      EXPECT_EQ(r.error().kind(), ErrorKind::User) << r.error().debug();
      (l == Lang::De ? out.de : out.en) = r.error().text();
    }
  }
  set_lang(Lang::De);
  return out;
}

class CatalogTest : public ::testing::Test {
 protected:
  void SetUp() override { db = ok(db::Db::open(dir / "catalog.db")); }
  void TearDown() override {
    guard.reset();
    set_lang(Lang::De);
  }
  db::Conn& c() {
    if (!guard) guard.emplace(ok(db->lock()));
    return guard->conn();
  }
  // A map through the upsert of the scan and inbox.
  int64_t add(const std::string& file, std::optional<std::string> display = std::nullopt,
              std::optional<std::string> creator = std::nullopt, std::optional<std::string> version = std::nullopt) {
    return ok(db::upsert_map_by_filename(c(), file, display, std::nullopt, creator, version, std::nullopt));
  }
  db::MapRecord map(int64_t id) { return ok(db::get_map(c(), id)).value(); }
  std::optional<std::string> text(const std::string& sql, int64_t id) {
    return ok(c().query_opt_text(sql, id));
  }
  std::optional<int64_t> integer(const std::string& sql, int64_t id) { return ok(c().query_opt_int(sql, id)); }
  int64_t count(const std::string& sql) { return ok(c().query_int(sql)); }
  // Sets `updated_at` far back so that a write's own stamp shows.
  void age(int64_t id) { ok(c().run("UPDATE maps SET updated_at = '2000-01-01 00:00:00' WHERE id = ?1", id)); }
  bool touched(int64_t id) { return text("SELECT updated_at FROM maps WHERE id = ?1", id) != "2000-01-01 00:00:00"; }

  TempDir dir;
  std::unique_ptr<db::Db> db;
  std::optional<db::Guard> guard;
};

}  // namespace vantrel::test
