// The undo's merge and duplicate steps, and the undo under failures: a merge
// that the library no longer matches stays or is reported, a failing rename
// or catalog write loses no file and keeps the step for a later undo, and a
// second undo after one that ended with an error finishes the job.
#include <gtest/gtest.h>

#include "cleanup/merge.hpp"
#include "cleanup/undo_fixture.hpp"
#include "db/merge.hpp"
#include "platform/fault_injection.hpp"

namespace vantrel::cleanup {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::testing::Op;

json report(uint64_t restored, std::vector<std::string> kept = {}, std::vector<std::string> problems = {}) {
  return json{{"restored", restored}, {"kept", kept}, {"problems", problems}};
}

class UndoMerge : public UndoTest {
 protected:
  // "Arena v1" merged into "Arena v2" by a groups step; tags Night on the
  // kept map, night and Rain on the gone one.
  void SetUp() override {
    UndoTest::SetUp();
    auto id = maps({"Arena v1.pugc", "Arena v2.pugc"});
    gone = id[0];
    keep = id[1];
    sql("UPDATE maps SET tags = '[\"Night\"]' WHERE id = " + n(keep));
    sql("UPDATE maps SET tags = '[\"night\",\"Rain\"]' WHERE id = " + n(gone));
    before = library_state();
    auto start = test::ok(db().with([&](db::Conn& c) { return begin_pass(c, true); }));
    test::ok(merge_as_versions(db(), ugc, keep, gone, false));
    test::ok(db().with([&](db::Conn& c) { return end_pass(c, start); }));
    EXPECT_EQ(text("SELECT tags FROM maps WHERE id = " + n(keep)), R"(["Night","Rain"])");
  }
  const fs::path archived() { return ugc / "_Archive" / "Arena v2 [1].pugc"; }
  std::size_t merges_left() { return journal().merges.size(); }
  void expect_kept(const std::function<void()>& since);
  int64_t gone = 0, keep = 0;
  std::vector<std::string> before;
};

TEST_F(UndoMerge, TheMergedMapComesBackAndTheKeptMapLosesOnlyWhatTheMergeGaveIt) {
  const Journal j = journal();
  EXPECT_EQ(undo(), report(1));
  EXPECT_EQ(library_state(), before);
  EXPECT_EQ(text("SELECT tags FROM maps WHERE id = " + n(keep)), R"(["Night"])") << "Rain came with the merge";
  // The same merge again, with the gone map back already: restored, nothing changed.
  store(j);
  EXPECT_EQ(undo(), report(1));
  EXPECT_EQ(library_state(), before);
}

// A library that moved on since the merge keeps it: the step leaves the
// journal under its label and nothing changes.
void UndoMerge::expect_kept(const std::function<void()>& since) {
  since();
  const auto after = library_state();
  EXPECT_EQ(undo(), report(0, {"Arena"}));
  EXPECT_EQ(library_state(), after);
  EXPECT_EQ(merges_left(), 0u);
}

TEST_F(UndoMerge, TheMergedVersionMadeCurrentKeepsTheMerge) {
  expect_kept([&] {
    ok("activate_map_version", {{"versionId", q("SELECT id FROM map_versions WHERE stored_filename IS NOT NULL")}});
  });
}

TEST_F(UndoMerge, AnArchivedFileWithOtherBytesKeepsTheMerge) {
  expect_kept([&] { test::write_file(archived(), "other bytes"); });
}

TEST_F(UndoMerge, AKeptMapThatIsGoneKeepsTheMerge) {
  expect_kept([&] { sql("DELETE FROM maps WHERE id = " + n(keep)); });
}

TEST_F(UndoMerge, AMissingArchivedFileOrATakenTargetIsAProblemAndTheMergeStays) {
  struct Case {
    const char* what;
    std::function<void()> since;
    std::string en, de;
  };
  const std::string replaced = test::read_file(archived());
  const Case cases[] = {
      {"the archived file deleted", [&] { fs::remove(archived()); },
       "Arena: The file “Arena v2 [1].pugc” in the archive no longer exists.",
       "Arena: Die Datei „Arena v2 [1].pugc“ im Archiv gibt es nicht mehr."},
      {"the target taken", [&] { test::write_file(ugc / "Arena v1.pugc", "someone else's"); },
       "Arena: The UGC folder already contains “Arena v1.pugc”.", "Arena: Im UGC-Ordner gibt es schon „Arena v1.pugc“."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.since();
    const auto after = library_state();
    EXPECT_EQ(undo(), report(0, {}, {c.en}));
    set_lang(Lang::De);
    EXPECT_EQ(undo(), report(0, {}, {c.de}));
    set_lang(Lang::En);
    EXPECT_EQ(library_state(), after) << "the file stays where it is";
    EXPECT_EQ(merges_left(), 1u);
    fs::remove(ugc / "Arena v1.pugc");
    test::write_file(archived(), replaced);
  }
  EXPECT_EQ(undo(), report(1)) << "a later undo finishes once the way is clear";
  EXPECT_EQ(library_state(), before);
}

TEST_F(UndoMerge, AFailingCatalogWriteAfterTheFileMovedPutsItBackIntoTheArchive) {
  const auto after = library_state();
  sql("CREATE TRIGGER refuse BEFORE INSERT ON maps BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  EXPECT_EQ(undo(), report(0, {}, {"Arena: The app's database could not be read or written."}));
  EXPECT_EQ(library_state(), after);
  EXPECT_TRUE(fs::is_regular_file(archived()));
  EXPECT_EQ(merges_left(), 1u);
  sql("DROP TRIGGER refuse");
  EXPECT_EQ(undo(), report(1));
  EXPECT_EQ(library_state(), before);
}

class UndoFailures : public UndoTest {};

TEST_F(UndoFailures, AFailingRenameIsAProblemAndItsEntryStays) {
  auto id = maps({"Alpha.pugc", "Beta.pugc"});
  const auto before = library_state();
  step(true, id, [&](int64_t m) { rename_to(m, "Clean " + n(m), "Clean " + n(m) + ".pugc"); });
  // Alpha's rename fails in both passes (the second comes because Beta's
  // rename went through in the first).
  platform::testing::FailureScope scope;
  platform::testing::fail_next(Op::Rename, EACCES);
  platform::testing::fail_next(Op::Rename, EACCES, 1);
  EXPECT_EQ(undo(), report(1, {}, {"Alpha: No access to the file or folder. It may be read-only."}));
  EXPECT_EQ(filename(id[0]), "Clean " + n(id[0]) + ".pugc");
  ASSERT_EQ(journal().entries.size(), 1u);
  EXPECT_EQ(journal().entries[0].map_id, id[0]);
  EXPECT_EQ(undo(), report(1));
  EXPECT_EQ(library_state(), before);
}

TEST_F(UndoFailures, ASecondUndoAfterOneThatEndedWithAnErrorFinishes) {
  auto id = maps({"A.pugc", "B.pugc", "C.pugc", "D.pugc"});
  sql("UPDATE maps SET display_name = substr(filename, 1, 1)");
  const auto before = library_state();
  step(true, id, [&](int64_t m) { rename_to(m, "Clean " + n(m), "Clean " + n(m) + ".pugc"); });
  const auto after_pass = library_state();
  auto refuse = [&](const std::string& what) {
    sql("CREATE TRIGGER refuse BEFORE UPDATE OF " + what + " ON maps WHEN NEW.id = " + n(id[2]) +
        " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EXPECT_NE(refused("undo_cleanup").find("The app's database could not be read or written."), std::string::npos);
    sql("DROP TRIGGER refuse");
    EXPECT_EQ(journal().entries.size(), 4u) << "the journal as it was loaded";
  };
  // The third entry's reset fails: the undo ends, and the resets, written in
  // one transaction, went with it.
  refuse("display_name");
  EXPECT_EQ(library_state(), after_pass);
  // The category hints fail, after every map got its names and file name back.
  refuse("category_hint");
  EXPECT_EQ(text("SELECT display_name FROM maps WHERE id = " + n(id[0])), "A");
  EXPECT_EQ(filename(id[0]), "A.pugc");
  EXPECT_EQ(undo(), report(4)) << "the maps already reset count as reset, not as changed by the user";
  EXPECT_EQ(library_state(), before);
}

// The names step renamed a map that a later step merged away. While that
// merge cannot be undone, the map's entry waits in the journal; the undo
// that brings the map back gives it its old name too.
TEST_F(UndoFailures, TheEntryOfAMapMergedAwayWaitsForItsMerge) {
  auto id = maps({"Arena v1.pugc", "Arena v2.pugc"});
  const int64_t gone = id[0], keep = id[1];
  sql("UPDATE maps SET tags = '[\"Night\"]' WHERE id = " + n(keep));  // a restore writes the tags as a list
  const auto before = library_state();
  step(true, {gone}, [&](int64_t m) { rename_to(m, "Clean", "Clean.pugc"); });
  {
    auto start = test::ok(db().with([&](db::Conn& c) { return begin_pass(c, false); }));
    test::ok(merge_as_versions(db(), ugc, keep, gone, false));
    test::ok(db().with([&](db::Conn& c) { return end_pass(c, start); }));
  }
  test::write_file(ugc / "Clean.pugc", "someone else's");
  EXPECT_EQ(undo(), report(0, {}, {"Clean: The UGC folder already contains “Clean.pugc”."}));
  const Journal left = journal();
  EXPECT_EQ(left.merges.size(), 1u);
  ASSERT_EQ(left.entries.size(), 1u) << "the entry stays with its merge";
  EXPECT_EQ(left.entries[0].map_id, gone);

  fs::remove(ugc / "Clean.pugc");
  EXPECT_EQ(undo(), report(1)) << "the map counts with its merge";
  EXPECT_EQ(library_state(), before) << "back under its name from before the tidy-up";
  EXPECT_TRUE(journal().empty());
}

TEST_F(UndoFailures, DuplicateStepsComeBackFromTheTrashOrStayWhenTheirMapIsGone) {
  auto id = maps({"Keep.pugc", "Copy.pugc", "Other.pugc"});
  sql("UPDATE maps SET tags = '[\"Fun\"]' WHERE id = " + n(id[0]));
  sql("UPDATE maps SET tags = '[\"fun\",\"Rain\"]', notes = 'from the copy' WHERE id = " + n(id[1]));
  const auto before = library_state();
  // The groups step folded the copy into the kept map and trashed it.
  db::Duplicate d;
  d.keep_id = id[0];
  d.gone_id = id[1];
  d.label = "Copy";
  d.filled = {{"notes", "from the copy"}};
  d.keep_tags = {"Fun"};
  test::ok(db().with([&](db::Conn& c) {
    db::MergePlan plan;
    plan.keep_id = d.keep_id;
    plan.gone_id = d.gone_id;
    plan.filled = d.filled;
    plan.tags = R"(["Fun","Rain"])";
    plan.journal_key = "test.unused";
    return db::merge_map_rows(c, plan);
  }));
  ok("trash_map", {{"id", id[1]}});
  db::Duplicate missing = d;
  missing.gone_id = 999;
  missing.label = "Gone for good";
  Journal j;
  j.duplicates = {missing, d};
  store(j);
  EXPECT_EQ(undo(), report(1, {"Gone for good"}));
  EXPECT_EQ(library_state(), before);
}

}  // namespace
}  // namespace vantrel::cleanup
