// The connection keeps prepared statements and hands them out again for the
// same SQL text: a statement handed back must start over with no old
// bindings, a nested use of the same text must not share it, and the cache
// must keep working once it is full.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/catalog_test.hpp"

namespace vantrel::test {
namespace {

class StatementCache : public CatalogTest {
 protected:
  void SetUp() override {
    CatalogTest::SetUp();
    ok(c().exec("CREATE TEMP TABLE t (n INTEGER); INSERT INTO t VALUES (1), (2), (3);"));
  }
};

TEST_F(StatementCache, AStatementLeftMidwayStartsOverWithNoOldBindings) {
  const char* sql = "SELECT n FROM t WHERE n >= coalesce(?1, 0) ORDER BY n";
  {
    auto st = ok(c().prepare(sql, 2));
    ASSERT_TRUE(ok(st.step()));
    EXPECT_EQ(st.col_int(0), 2);
  }  // dropped with a row still pending
  auto st = ok(c().prepare(sql));  // no argument: ?1 is NULL again
  std::vector<int64_t> rows;
  ok(st.each([&](db::Stmt& s) { rows.push_back(s.col_int(0)); }));
  EXPECT_EQ(rows, (std::vector<int64_t>{1, 2, 3}));
}

TEST_F(StatementCache, NestedUseOfTheSameTextGetsItsOwnStatement) {
  const char* sql = "SELECT n FROM t WHERE n > ?1 ORDER BY n";
  std::vector<std::pair<int64_t, int64_t>> pairs;
  auto outer = ok(c().prepare(sql, 0));
  ok(outer.each([&](db::Stmt& o) {
    auto inner = ok(c().prepare(sql, o.col_int(0)));
    ok(inner.each([&](db::Stmt& i) { pairs.emplace_back(o.col_int(0), i.col_int(0)); }));
  }));
  EXPECT_EQ(pairs, (std::vector<std::pair<int64_t, int64_t>>{{1, 2}, {1, 3}, {2, 3}}));
}

TEST_F(StatementCache, KeepsWorkingPastItsSizeAndAfterAFailedPrepare) {
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 200; ++i) {
      EXPECT_EQ(ok(c().query_int("SELECT " + std::to_string(i) + " + count(*) FROM t")), i + 3);
    }
  }
  EXPECT_FALSE(c().prepare("SELECT nothing FROM no_such_table").ok());
  EXPECT_FALSE(c().prepare("SELECT nothing FROM no_such_table").ok());
  EXPECT_EQ(ok(c().query_int("SELECT count(*) FROM t")), 3);
}

// Statements moved between holders and kept across a write: the written
// rows are seen, and a statement moved away from is not handed back twice.
TEST_F(StatementCache, MovedStatementsAndWritesInBetween) {
  const char* sql = "SELECT count(*) FROM t";
  db::Stmt keep;
  {
    auto st = ok(c().prepare(sql));
    keep = std::move(st);
  }
  ASSERT_TRUE(ok(keep.step()));
  EXPECT_EQ(keep.col_int(0), 3);
  keep = db::Stmt();
  ok(c().run("INSERT INTO t VALUES (?1)", 4));
  EXPECT_EQ(ok(c().query_int(sql)), 4);
  auto a = ok(c().prepare(sql));
  auto b = ok(c().prepare(sql));  // `a` holds the kept one
  ASSERT_TRUE(ok(a.step()));
  ASSERT_TRUE(ok(b.step()));
  EXPECT_EQ(a.col_int(0), 4);
  EXPECT_EQ(b.col_int(0), 4);
}

}  // namespace
}  // namespace vantrel::test
