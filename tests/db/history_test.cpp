// A map's file-name history: order, causes, and which rows were recorded
// without the in-game prefix.
#include <gtest/gtest.h>

#include "db/history.hpp"
#include "db/settings.hpp"
#include "support/catalog_test.hpp"

namespace vantrel::db {
namespace {

using test::ok;

class History : public test::CatalogTest {
 protected:
  // Both names are built from the id, so row 13 reads "old13" and "new13", which the JSON check at
  // the end relies on.
  void row(int64_t id, int64_t map, const std::string& source, const std::string& at) {
    ok(c().run("INSERT INTO map_filename_history (id, map_id, old_filename, new_filename, source, changed_at) "
               "VALUES (?1, ?2, 'old' || ?1, 'new' || ?1, ?3, ?4)",
               id, map, source, at));
  }
};

TEST_F(History, NewestFirstWithTheThresholdOfPrefixedRows) {
  int64_t m = add("m.pugc");
  EXPECT_TRUE(ok(filename_history(c(), m)).empty());
  row(12, m, "smart_rename", "2026-01-01 10:00:00");
  row(13, m, "version", "2026-01-01 10:00:00");  // same second: the later row first
  row(14, m, "restore", "2025-12-31 09:00:00");
  // The table's check refuses 'elsewhere' as a source. It is lifted for this one row, to show that
  // an unknown source is read as External.
  ok(c().exec("PRAGMA ignore_check_constraints = ON"));
  row(15, m, "elsewhere", "2025-01-01 00:00:00");
  ok(c().exec("PRAGMA ignore_check_constraints = OFF"));
  // The newest row of all, but of another map, so it must not appear in the list.
  row(16, add("other.pugc"), "external", "2027-01-01 00:00:00");

  struct Case {
    std::optional<std::string> setting;
    std::vector<bool> without;  // rows 13, 12, 14, 15
  };
  // A row counts as without the number when its id is above the setting: with "12" that is 13, 14
  // and 15, but not 12 itself. "+12" reads as 12, "-1" lies below all ids, and " 12" and "x" count
  // as if nothing were set.
  for (const Case& k : {Case{std::nullopt, {false, false, false, false}}, Case{"12", {true, false, true, true}},
                        Case{"+12", {true, false, true, true}}, Case{" 12", {false, false, false, false}},
                        Case{"x", {false, false, false, false}}, Case{"-1", {true, true, true, true}}}) {
    SCOPED_TRACE(k.setting.value_or("absent"));
    ok(set_setting(c(), kHistoryBase, k.setting ? std::optional<std::string_view>(*k.setting) : std::nullopt));
    auto h = ok(filename_history(c(), m));
    std::vector<int64_t> ids;
    std::vector<bool> without;
    for (const auto& e : h) {
      ids.push_back(e.id);
      without.push_back(e.without_number);
    }
    EXPECT_EQ(ids, (std::vector<int64_t>{13, 12, 14, 15}));
    EXPECT_EQ(without, k.without);
    EXPECT_EQ(h[3].source, HistorySource::External);
  }
  // The setting is still "-1" from the last case, which is why withoutNumber is true here.
  EXPECT_EQ(history_entry_json(ok(filename_history(c(), m))[0]),
            R"({"id":13,"oldFilename":"old13","newFilename":"new13","source":"version",)"
            R"("changedAt":"2026-01-01 10:00:00","withoutNumber":true})");
}

}  // namespace
}  // namespace vantrel::db
