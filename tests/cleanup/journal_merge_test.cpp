// Merges of the tidy-up land in its journal inside the merge's own
// transaction; hand merges keep their list of the newest 20. The undo count
// and a pass cut off before the start-up, through the bridge.
#include <gtest/gtest.h>

#include "cleanup/journal.hpp"
#include "cleanup/merge.hpp"
#include "cleanup/pass.hpp"
#include "db/settings.hpp"
#include "support/catalog_fixtures.hpp"
#include "support/catalog_test.hpp"
#include "support/map_files_fixture.hpp"
#include "support/ugc_bridge_test.hpp"

namespace vantrel::cleanup {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Both maps are scanned from files with different contents, and each test merges `gone` into
// `keep`. The last argument of merge_as_versions picks the record's place: false appends to the
// tidy-up's journal, true goes to the list of hand merges.
class JournalMerge : public test::MapFilesTest {
 protected:
  void SetUp() override {
    gone = scanned("Arena v1.pugc", "ONE");
    keep = scanned("Arena v2.pugc", "TWO");
  }
  // Reads the row past load_journal, so a text the reader refuses can still be compared byte for
  // byte. No row gives nullopt.
  std::optional<std::string> journal_text() { return lib.text_of("SELECT value FROM settings WHERE key = 'cleanup.last'"); }
  // ASSERT_TRUE needs a function returning void, so a failed load is reported with EXPECT_TRUE and
  // an empty journal handed on; the caller's own size checks then stop the test.
  Journal journal() {
    auto j = lib.db().with([](db::Conn& c) { return load_journal(c); });
    EXPECT_TRUE(j) << j.error().display();
    return j ? *j : Journal{};
  }
  int64_t gone = 0, keep = 0;
};

// The entry recorded first shows that the merge adds to the stored journal and does not start a
// new one.
TEST_F(JournalMerge, ATidyUpMergeIsAppendedToTheJournal) {
  ASSERT_TRUE(lib.db().with([&](db::Conn& c) { return record_entries(c, {keep}); }));
  ASSERT_TRUE(merge_as_versions(lib.db(), lib.ugc(), keep, gone, false));
  Journal j = journal();
  ASSERT_EQ(j.entries.size(), 1u) << "what the journal held stays";
  ASSERT_EQ(j.merges.size(), 1u);
  EXPECT_EQ(j.merges[0].gone_id, gone);
  // The archived file is named after the kept map's file with a number added, while the snapshot
  // still holds the gone map's own file name.
  EXPECT_EQ(j.merges[0].archive_name, "Arena v2 [1].pugc");
  EXPECT_EQ(j.merges[0].snapshot.map["filename"], "Arena v1.pugc");
  EXPECT_EQ(lib.int_of("SELECT COUNT(*) FROM settings WHERE key = 'versions.hand_merges'"), 0);
  EXPECT_EQ(names(lib.archive()), "Arena v2 [1].pugc");
}

TEST_F(JournalMerge, AFailingMergeLeavesTheJournalAsItWas) {
  ASSERT_TRUE(lib.db().with([&](db::Conn& c) { return record_entries(c, {keep}); }));
  const auto before = journal_text();
  // ABORT undoes only the refused DELETE and leaves an open transaction open, so the journal text
  // compares equal only if the merge gives up its whole transaction.
  lib.exec("CREATE TRIGGER refuse BEFORE DELETE ON maps BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  EXPECT_FALSE(merge_as_versions(lib.db(), lib.ugc(), keep, gone, false));
  EXPECT_EQ(journal_text(), before);
  EXPECT_EQ(names(lib.ugc()), "Arena v1.pugc|Arena v2.pugc") << "the file went back";
  EXPECT_EQ(lib.int_of("SELECT COUNT(*) FROM maps"), 2);
}

TEST_F(JournalMerge, AnUnreadableJournalStopsTheMergeWithTheFileInPlace) {
  // The repeated `entries` key makes the text unreadable. A merge that took it for an empty
  // journal would write over what is stored, so it has to stop before the file moves or a row
  // changes.
  lib.exec("INSERT INTO settings (key, value) VALUES ('cleanup.last', '{\"entries\":[],\"entries\":[]}')");
  auto merged = merge_as_versions(lib.db(), lib.ugc(), keep, gone, false);
  ASSERT_FALSE(merged);
  EXPECT_EQ(merged.error().kind(), ErrorKind::Json);
  EXPECT_EQ(journal_text(), R"({"entries":[],"entries":[]})");
  EXPECT_EQ(names(lib.ugc()), "Arena v1.pugc|Arena v2.pugc");
  EXPECT_EQ(names(lib.archive()), "");
  EXPECT_EQ(lib.int_of("SELECT COUNT(*) FROM maps"), 2);
}

TEST_F(JournalMerge, TheTwentyFirstHandMergeDropsTheOldest) {
  // Twenty stored records (the first names the gone map again), then a real one.
  std::vector<MergeRecord> list(20);
  // Record 0 is both the oldest and the one naming `gone`; the others carry ids 1001 to 1019. Once
  // it is dropped, 19 remain, and the real merge makes 20 again with "old 1" in front.
  for (int i = 0; i < 20; ++i) {
    list[i].gone_id = i == 0 ? gone : 1000 + i;
    list[i].label = "old " + std::to_string(i);
    list[i].snapshot.map = json{{"id", list[i].gone_id}};
  }
  ASSERT_TRUE(save_hand_merges(lib.db(), list));
  ASSERT_TRUE(merge_as_versions(lib.db(), lib.ugc(), keep, gone, true));
  auto stored = load_hand_merges(lib.db());
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->size(), 20u);
  EXPECT_EQ(stored->front().label, "old 1") << "the earlier record of the same map went, the oldest with it";
  EXPECT_EQ(stored->back().gone_id, gone);
  EXPECT_EQ(stored->back().label, "Arena");
  EXPECT_EQ(journal_text(), std::nullopt) << "a hand merge never goes into the journal";

  // A repeated key makes the list unreadable: read as empty, with a warning.
  lib.exec("UPDATE settings SET value = '[{\"keepId\":1,\"keepId\":2}]' WHERE key = 'versions.hand_merges'");
  // The journal answers the same kind of fault with a Json error; here the load succeeds with an
  // empty list.
  stored = load_hand_merges(lib.db());
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->empty());
}

class UndoCount : public test::UgcBridgeTest {};

TEST_F(UndoCount, CountsTheJournalsMapsAndReportsAnUnreadableOne) {
  EXPECT_EQ(ok("get_cleanup_undo_count"), 0);
  // Map 3 stands in two entries and in the favourites step, map 4 only in the latter, so the
  // distinct ids are 3 and 4 and the count is 2.
  sql(R"(INSERT INTO settings (key, value) VALUES ('cleanup.last', '{"entries":[{"mapId":3,"filename":"a.pugc"},)"
      R"({"mapId":3,"filename":"b.pugc"}],"favorites":{"playlist_id":1,"name":"F","map_ids":[3,4],"favorited":[]}}'))");
  EXPECT_EQ(ok("get_cleanup_undo_count"), 2);
  // An entry without `filename` fits neither the bare list nor the object form, and the call must
  // report that instead of answering 0.
  sql("UPDATE settings SET value = '[{\"mapId\":3}]' WHERE key = 'cleanup.last'");
  EXPECT_EQ(refused("get_cleanup_undo_count"),
            "A file with map info could not be read.\nTechnical details: JSON error: data did not match any variant "
            "of untagged enum StoredJournal");
  // Only the sentences around the technical detail follow the language; the detail itself stays in
  // English.
  set_lang(Lang::De);
  EXPECT_EQ(refused("get_cleanup_undo_count"),
            "Eine Datei mit Map-Infos ließ sich nicht lesen.\nTechnische Angabe: JSON error: data did not match any "
            "variant of untagged enum StoredJournal");
}

// Set-up is held back so that the row can be planted first; otherwise the settling would have run
// before there was anything to settle.
TEST(StartUp, SettlesAPassThatWasCutOff) {
  test::BridgeFixture f(/*run_setup=*/false);
  // SQLite creates a missing database file but not its directory.
  fs::create_directories(f.data_dir());
  {
    // The inner block lets go of this handle before set-up opens the same catalog.
    auto db = test::ok(db::Db::open(f.catalog()));
    // The state a kill right after the begin step leaves.
    test::ok(db->set_setting(kPassPreviousKey, std::string_view(R"(+[{"mapId":1,"filename":"a.pugc"}])")));
  }
  ASSERT_TRUE(f.setup());
  // The one map counted comes from the journal text stored behind the `+`, which shows that the
  // settling put it back. The row it came from must be gone afterwards.
  EXPECT_EQ(f.call_json("get_cleanup_undo_count"), 1);
  EXPECT_EQ(test::sql_text(f.catalog(), "SELECT value FROM settings WHERE key = 'cleanup.pending_pass'"), "1");
  EXPECT_EQ(test::sql_int(f.catalog(), "SELECT COUNT(*) FROM settings WHERE key = 'cleanup.pass_previous'"), 0);
}

}  // namespace
}  // namespace vantrel::cleanup
