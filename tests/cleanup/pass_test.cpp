// The pass rule: when an apply command replaces the previous tidy-up's
// journal, when it adds to it, and that a pass cut off between its begin and
// its end never loses the previous journal.
#include <gtest/gtest.h>

#include "cleanup/journal.hpp"
#include "cleanup/pass.hpp"
#include "db/settings.hpp"
#include "support/catalog_test.hpp"

namespace vantrel::cleanup {
namespace {

using test::ok;

class Pass : public test::CatalogTest {
 protected:
  void SetUp() override {
    CatalogTest::SetUp();
    a = add("a.pugc", "Alpha");
    b = add("b.pugc", "Beta");
  }
  std::optional<std::string> setting(const char* key) { return ok(db::get_setting(c(), key)); }
  void put(const char* key, std::optional<std::string> v) {
    ok(db::set_setting(c(), key, v ? std::optional<std::string_view>(*v) : std::nullopt));
  }
  std::vector<int64_t> journal_maps() {
    std::vector<int64_t> out;
    for (const auto& e : ok(load_journal(c())).entries) out.push_back(e.map_id);
    return out;
  }
  // One apply command: begin, its records (none for an empty list), end.
  void apply(bool new_pass, const std::vector<int64_t>& ids) {
    PassStart start = ok(begin_pass(c(), new_pass));
    if (!ids.empty()) ok(record_entries(c(), ids));
    ok(end_pass(c(), start));
  }
  int64_t a = 0, b = 0;
};

TEST_F(Pass, TheFiveCasesOfAnApplyCommand) {
  struct Case {
    const char* what;
    bool new_pass;
    bool pending_before;
    std::vector<int64_t> records;
    std::vector<int64_t> journal_after;  // maps of the journal afterwards
    bool pending_after;
  };
  // Before each command the journal holds the previous tidy-up's entry of a.
  const std::vector<Case> cases = {
      {"new pass that records", true, false, {b}, {b}, false},
      {"new pass that records nothing", true, false, {}, {a}, true},
      {"no new pass, nothing pending", false, false, {b}, {a, b}, false},
      {"no new pass, pending, records", false, true, {b}, {b}, false},
      {"no new pass, pending, records nothing", false, true, {}, {a}, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ok(save_journal(c(), Journal{}));
    ok(record_entries(c(), {a}));
    put(kPendingPassKey, k.pending_before ? std::optional<std::string>("1") : std::nullopt);
    apply(k.new_pass, k.records);
    EXPECT_EQ(journal_maps(), k.journal_after);
    EXPECT_EQ(setting(kPendingPassKey).has_value(), k.pending_after);
    if (k.pending_after) {
      EXPECT_EQ(setting(kPendingPassKey), "1");
    }
    EXPECT_EQ(setting(kPassPreviousKey), std::nullopt);
  }
}

TEST_F(Pass, APassAccumulatesAndAnyPendingValueOpensANewOne) {
  apply(true, {a});
  apply(false, {b});
  EXPECT_EQ(journal_maps(), (std::vector<int64_t>{a, b}));
  EXPECT_EQ(undo_count(ok(load_journal(c()))), 2u);
  put(kPendingPassKey, "yes");
  apply(false, {b});
  EXPECT_EQ(journal_maps(), std::vector<int64_t>{b});
  EXPECT_EQ(setting(kPendingPassKey), std::nullopt);
  // No journal before an empty first step: none after, and the pass pending.
  ok(save_journal(c(), Journal{}));
  apply(true, {});
  EXPECT_EQ(setting(kJournalKey), std::nullopt);
  EXPECT_EQ(setting(kPendingPassKey), "1");
}

TEST_F(Pass, ANewPassClearsAnUnreadableJournalAndReplacesItOnceItRecords) {
  put(kJournalKey, "not json");
  PassStart start = ok(begin_pass(c(), true));
  EXPECT_EQ(setting(kJournalKey), std::nullopt);
  ok(end_pass(c(), start));
  EXPECT_EQ(setting(kJournalKey), "not json") << "a pass that recorded nothing puts the text back unread";
  EXPECT_FALSE(record_entries(c(), {a})) << "recording loads the journal, which does not read";
  apply(false, {a});  // pending: the pass begins again and replaces it
  EXPECT_EQ(journal_maps(), std::vector<int64_t>{a});
}

TEST_F(Pass, APassCutOffBetweenBeginAndEndIsSettledAtStartUp) {
  ok(record_entries(c(), {a}));
  const auto previous = setting(kJournalKey);

  // Cut off after the begin: the previous journal waits in the catalog and
  // comes back, with the pass still pending.
  (void)ok(begin_pass(c(), true));
  EXPECT_EQ(setting(kJournalKey), std::nullopt);
  EXPECT_TRUE(setting(kPassPreviousKey));
  ok(settle_cut_off_pass(c()));
  EXPECT_EQ(setting(kJournalKey), previous);
  EXPECT_EQ(setting(kPendingPassKey), "1");
  EXPECT_EQ(setting(kPassPreviousKey), std::nullopt);

  // Cut off after the pass recorded: its journal stays.
  (void)ok(begin_pass(c(), false));
  ok(record_entries(c(), {b}));
  ok(settle_cut_off_pass(c()));
  EXPECT_EQ(journal_maps(), std::vector<int64_t>{b});
  EXPECT_EQ(setting(kPendingPassKey), std::nullopt);
  EXPECT_EQ(setting(kPassPreviousKey), std::nullopt);
  ok(settle_cut_off_pass(c()));  // nothing left to settle
  EXPECT_EQ(journal_maps(), std::vector<int64_t>{b});

  // Cut off while no journal existed, and a new begin meets the copy before
  // any start-up: the absence is what comes back.
  ok(save_journal(c(), Journal{}));
  (void)ok(begin_pass(c(), true));
  (void)ok(begin_pass(c(), true));
  ok(settle_cut_off_pass(c()));
  EXPECT_EQ(setting(kJournalKey), std::nullopt);
  put(kJournalKey, *previous);
  (void)ok(begin_pass(c(), true));
  (void)ok(begin_pass(c(), true));
  ok(settle_cut_off_pass(c()));
  EXPECT_EQ(setting(kJournalKey), previous) << "the journal before both cut-off passes";
}

TEST_F(Pass, AFailingEndKeepsThePreviousJournalForTheStartUp) {
  ok(record_entries(c(), {a}));
  const auto previous = setting(kJournalKey);
  PassStart start = ok(begin_pass(c(), true));
  ok(c().exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = 'cleanup.pending_pass' "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
  EXPECT_FALSE(end_pass(c(), start));
  EXPECT_EQ(setting(kJournalKey), std::nullopt) << "the end step wrote nothing";
  ok(c().exec("DROP TRIGGER refuse"));
  ok(settle_cut_off_pass(c()));
  EXPECT_EQ(setting(kJournalKey), previous);
}

}  // namespace
}  // namespace vantrel::cleanup
