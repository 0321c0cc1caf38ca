// Merging two map rows (plain and as versions), the revert of a plain merge,
// and the snapshot of the removed map with its restore.
#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

#include "db/merge.hpp"
#include "db/settings.hpp"
#include "db/snapshots.hpp"
#include "support/catalog_test.hpp"

namespace vantrel::db {
namespace {

using test::ok;
using test::refusal;
using test::Texts;

// Shared helpers that write rows by direct SQL, so a test can fix positions, primary marks, hashes
// and current marks exactly. Those that create a row return its id, which the plans and expected
// values are built from.
class Merge : public test::CatalogTest {
 protected:
  int64_t picture(int64_t map, const std::string& path, int64_t position, bool primary = false) {
    ok(c().run("INSERT INTO screenshots (map_id, path, position, is_primary) VALUES (?1, ?2, ?3, ?4)", map, path,
               position, primary));
    return c().last_insert_rowid();
  }
  int64_t version(int64_t map, const std::string& hash, bool current) {
    // ?2 is used twice: the hash also serves as the version label, so callers need to pass only
    // one distinct string.
    ok(c().run("INSERT INTO map_versions (map_id, file_hash, version_label, label_source, is_current) "
               "VALUES (?1, ?2, ?2, 'manual', ?3)",
               map, hash, current));
    return c().last_insert_rowid();
  }
  int64_t playlist(const std::string& name) {
    ok(c().run("INSERT INTO playlists (name, position) VALUES (?1, 9)", name));
    return c().last_insert_rowid();
  }
  void member(int64_t list, int64_t map, int64_t position) {
    ok(c().run("INSERT INTO playlist_maps (playlist_id, map_id, position) VALUES (?1, ?2, ?3)", list, map, position));
  }
  // Turns each result row into one string, the columns joined by "|" and null shown as "∅", so
  // null and empty text stay distinct. A primary picture at position 3 reads "3|1".
  std::vector<std::string> rows(const std::string& sql) {
    std::vector<std::string> out;
    ok(ok(c().prepare(sql)).each([&](Stmt& s) {
      std::string r;
      for (int i = 0; i < s.column_count(); ++i) r += (i ? "|" : "") + (s.is_null(i) ? "∅" : s.col_text(i));
      out.push_back(r);
    }));
    return out;
  }
  // Gives nothing when the key has no row. The tests use this to see whether the journal entry was
  // committed or rolled back together with the merge.
  std::optional<std::string> journal() {
    return ok(c().query_opt_text("SELECT value FROM settings WHERE key = 'cleanup.last'"));
  }
};

TEST_F(Merge, FillRuleTakesOnlyEmptyFieldsOfTheKeptMap) {
  // Blank notes and a null summary count as empty, and so does a key that is absent altogether, as
  // source_url is here.
  const auto kept = nlohmann::json::parse(R"({"notes":"  ","summary":null,"rating":0,"description":"own"})");
  const auto gone = nlohmann::json::parse(
      R"({"notes":" word ","summary":"sum","rating":4,"description":"theirs","source_url":"u","thumbnail_path":""})");
  std::vector<std::string> got;
  // The empty thumbnail_path of the removed map yields no candidate, since there is nothing to
  // fill with, and "own" is not replaced by "theirs".
  for (const auto& f : fill_candidates(kept, gone)) got.push_back(f.column + "=" + f.value.dump());
  // In column order; R's value untrimmed; a rating of 0 counts as set.
  EXPECT_EQ(got, (std::vector<std::string>{"notes=\" word \"", "summary=\"sum\"", "source_url=\"u\""}));
  // On the removed side a rating of 0 is a value too: it fills a null rating.
  const auto unrated = nlohmann::json::parse(R"({"rating":null})");
  ASSERT_EQ(fill_candidates(unrated, nlohmann::json::parse(R"({"rating":0})")).size(), 1u);

  // A tag is dropped only if it stands in both the second and the third list, ignoring case. Night
  // is in both and goes; Fun is only in the second and Race only in the third, so they stay.
  EXPECT_EQ(undo_tag_filter({"Race", "Night", "Fun"}, {"Night", "Fun"}, {"race", "NIGHT"}),
            (std::vector<std::string>{"Race", "Fun"}));
}

TEST_F(Merge, PlainMergeAndItsRevert) {
  int64_t k = add("keep.pugc");
  int64_t r = add("gone.pugc");
  int64_t v = add("variant.pugc");
  // Two edge cases for the fill rule: the blank notes will be filled, while the rating of 0 must
  // survive the 4 of the removed map.
  ok(c().run("UPDATE maps SET notes = '  ', rating = 0, tags = '[\"Race\"]' WHERE id = ?1", k));
  ok(c().run("UPDATE maps SET notes = 'word', summary = 'sum', rating = 4, tags = '[\"race\",\"Night\"]' "
             "WHERE id = ?1",
             r));
  // The kept map is itself a variant of the removed one, as is another map.
  ok(c().run("UPDATE maps SET variant_of = ?1 WHERE id IN (?2, ?3)", r, k, v));
  // Positions 0 to 2 are taken on the kept map and the first picture is primary, so incoming
  // pictures have to go behind them and give up their own mark.
  for (int i = 0; i < 3; ++i) picture(k, "k" + std::to_string(i), i, i == 0);
  int64_t p0 = picture(r, "r0", 0, true), p1 = picture(r, "r1", 1);
  int64_t both = playlist("Both"), only_r = playlist("Only R");
  // Both maps are in this playlist, at 7 and 2. The merge has to cope with the existing membership
  // instead of adding a second one.
  member(both, k, 7);
  member(both, r, 2);
  member(only_r, r, 4);

  MergePlan plan;
  plan.keep_id = k;
  plan.gone_id = r;
  // The candidates come from snapshots taken before the merge, while both rows still hold their
  // own values. Here they are notes and summary.
  plan.filled = fill_candidates(ok(map_snapshot(c(), k)).map, ok(map_snapshot(c(), r)).map);
  plan.tags = R"(["Race","Night"])";
  plan.added_playlists = {{both, 2}, {only_r, 4}};
  plan.picture_ids = {p0, p1};
  // The kept map is listed among the variants on purpose, to show that the merge skips it instead
  // of pointing it at itself.
  plan.variant_ids = {v, k};
  plan.journal_key = "cleanup.last";
  plan.journal_text = "with the merge";

  // A fill column outside the list rolls everything back, the journal too.
  MergePlan bad = plan;
  // The bad column comes after valid ones. That the removed map still has its two pictures and no
  // journal entry exists shows that the merge is all or nothing.
  bad.filled.push_back({"filename", "x"});
  EXPECT_EQ(refusal([&] { return merge_map_rows(c(), bad); }),
            (Texts{"Unbekannte Spalte filename.", "Unknown column filename."}));
  EXPECT_EQ(rows("SELECT id FROM screenshots WHERE map_id = " + std::to_string(r)).size(), 2u);
  EXPECT_EQ(journal(), std::nullopt);

  ok(merge_map_rows(c(), plan));
  // Pictures: after K's highest position, without the primary mark K has.
  EXPECT_EQ(rows("SELECT id, position, is_primary FROM screenshots WHERE map_id = " + std::to_string(k) +
                 " AND path LIKE 'r%' ORDER BY id"),
            (std::vector<std::string>{std::to_string(p0) + "|3|0", std::to_string(p1) + "|5|0"}));
  EXPECT_EQ(text("SELECT notes FROM maps WHERE id = ?1", k), "word");
  EXPECT_EQ(integer("SELECT rating FROM maps WHERE id = ?1", k), 0);
  EXPECT_EQ(text("SELECT tags FROM maps WHERE id = ?1", k), R"(["Race","Night"])");
  // K keeps its own position where it was already a member.
  EXPECT_EQ(rows("SELECT playlist_id, position FROM playlist_maps WHERE map_id = " + std::to_string(k) +
                 " ORDER BY playlist_id"),
            (std::vector<std::string>{std::to_string(both) + "|7", std::to_string(only_r) + "|4"}));
  EXPECT_EQ(integer("SELECT variant_of FROM maps WHERE id = ?1", v), k);
  EXPECT_EQ(integer("SELECT variant_of FROM maps WHERE id = ?1", k), r);  // never a variant of itself
  EXPECT_EQ(journal(), "with the merge");
  EXPECT_EQ(count("SELECT COUNT(*) FROM maps"), 3);  // R's row stays

  // The user edits a filled field and adds a tag; the revert keeps both.
  ok(c().run("UPDATE maps SET summary = 'mine', tags = '[\"Race\",\"Night\",\"Fun\"]' WHERE id = ?1", k));
  // The step holds what the revert needs to know about the merge. The added playlists name only
  // the one the kept map was not in before; naming the other would cost it a membership of its
  // own.
  Duplicate step;
  step.keep_id = k;
  step.gone_id = r;
  step.filled = plan.filled;
  step.keep_tags = {"Race"};
  step.added_playlists = {only_r};
  // Each picture is paired with its former primary mark, because the merge cleared that mark and
  // the row alone no longer tells.
  step.screenshots = {{p0, true}, {p1, false}};
  step.repointed_variants = {v};
  ok(revert_map_merge(c(), step));
  // A filled field is cleared only while it still holds the filled value. Notes still read "word"
  // and become null, not the blanks they once held; the summary was edited and stays.
  EXPECT_EQ(text("SELECT notes FROM maps WHERE id = ?1", k), std::nullopt);
  EXPECT_EQ(text("SELECT summary FROM maps WHERE id = ?1", k), "mine");
  // Night came from the removed map and goes. Race was on the kept map before the merge, and Fun
  // belongs to neither list, so both remain.
  EXPECT_EQ(text("SELECT tags FROM maps WHERE id = ?1", k), R"(["Race","Fun"])");
  // The pictures return to their map with the primary mark restored, but they keep the positions 3
  // and 5 that the merge gave them.
  EXPECT_EQ(rows("SELECT id, position, is_primary FROM screenshots WHERE map_id = " + std::to_string(r) +
                 " ORDER BY id"),
            (std::vector<std::string>{std::to_string(p0) + "|3|1", std::to_string(p1) + "|5|0"}));
  EXPECT_EQ(rows("SELECT playlist_id FROM playlist_maps WHERE map_id = " + std::to_string(k)),
            (std::vector<std::string>{std::to_string(both)}));
  EXPECT_EQ(integer("SELECT variant_of FROM maps WHERE id = ?1", v), r);

  // A kept map deleted since: nothing to revert.
  ok(c().run("DELETE FROM maps WHERE id = ?1", k));
  ok(revert_map_merge(c(), step));
}

TEST_F(Merge, PrimaryPictureMovesWhenTheKeptMapHasNone) {
  int64_t k = add("keep.pugc");
  int64_t r = add("gone.pugc");
  int64_t p = picture(r, "r0", 0, true);
  MergePlan plan;
  plan.keep_id = k;
  plan.gone_id = r;
  plan.tags = "[]";
  // With no pictures on the kept map, the moved one takes position 0 and may keep its primary
  // mark.
  plan.picture_ids = {p};
  plan.journal_key = "cleanup.last";
  ok(merge_map_rows(c(), plan));
  EXPECT_EQ(rows("SELECT map_id, position, is_primary FROM screenshots"),
            (std::vector<std::string>{std::to_string(k) + "|0|1"}));
}

// R's snapshot, the merge as versions, and the restore of R from it.
class VersionMerge : public Merge {
 protected:
  void SetUp() override {
    // The base set-up has to come first, as everything below writes through the catalog
    // connection.
    Merge::SetUp();
    k = add("keep.pugc");
    r = add("gone.pugc");
    v = add("variant.pugc");
    ok(c().run("UPDATE maps SET tags = '[\"Race\"]' WHERE id = ?1", k));
    ok(c().run("UPDATE maps SET notes = 'word', tags = '[\"Night\"]' WHERE id = ?1", r));
    // Both the kept map and a third one are variants of the map about to be removed, so its
    // deletion affects two references in different ways.
    ok(c().run("UPDATE maps SET variant_of = ?1 WHERE id IN (?2, ?3)", r, k, v));
    k_version = version(k, "hk", true);
    r_old = version(r, "h0", false);
    r_current = version(r, "h1", true);
    // This picture must be inserted directly before the next one: the expected rows address it as
    // moved - 1.
    picture(k, "same", 0, true);
    moved = picture(r, "own", 0, true);
    // The same path as the kept map's picture. The merge does not move this one, so only the
    // snapshot can bring it back.
    doubled = picture(r, "same", 1);
    ok(c().run("INSERT INTO map_filename_history (map_id, old_filename, new_filename, source) "
               "VALUES (?1, 'old.pugc', 'gone.pugc', 'external')",
               r));
    kept_list = playlist("Kept");
    dropped_list = playlist("Dropped later");
    member(kept_list, r, 3);
    member(dropped_list, r, 1);

    // Taken after all rows of the removed map exist and before any merge, since merging as
    // versions deletes that map and what still hangs on it.
    snapshot = ok(map_snapshot(c(), r));
    plan.keep_id = k;
    plan.gone_id = r;
    // The archive name goes to the version named by version_id, as its stored_filename. The older
    // version of the removed map gets none.
    plan.archive_name = "gone (v1).pugc";
    plan.version_id = r_current;
    plan.filled = fill_candidates(ok(map_snapshot(c(), k)).map, snapshot.map);
    plan.tags = R"(["Race","Night"])";
    plan.added_playlists = {{kept_list, 3}, {dropped_list, 1}};
    plan.journal_key = "cleanup.last";
    plan.journal_text = "merged";
  }
  // Builds a fresh plan on each call, so a test can damage its copy and start over. The tags are
  // those the kept map shall have afterwards, and added_playlists still names a playlist that a
  // test may have deleted.
  RestorePlan restore_plan() {
    RestorePlan p;
    p.snapshot = ok(snapshot_from_json(snapshot_to_json(snapshot)));  // as the journal stores it
    p.filled = plan.filled;
    p.tags = R"(["Race"])";
    p.added_playlists = {kept_list, dropped_list};
    p.variant_ids = {v};
    p.keep_id = k;
    p.gone_id = r;
    return p;
  }
  int64_t k = 0, r = 0, v = 0, k_version = 0, r_old = 0, r_current = 0, moved = 0, doubled = 0;
  int64_t kept_list = 0, dropped_list = 0;
  MapSnapshot snapshot;
  VersionMergePlan plan;
};

TEST_F(VersionMerge, MergeThenRestoreAfterAPlaylistWasDeleted) {
  ok(merge_map_rows_as_version(c(), plan));
  // Unlike the plain merge, this one deletes the removed map's row.
  EXPECT_EQ(count("SELECT COUNT(*) FROM maps WHERE id = " + std::to_string(r)), 0);
  // Both versions of the removed map now belong to the kept one. Its former current version loses
  // that mark, so the merged map still has exactly one current version, its own.
  EXPECT_EQ(rows("SELECT id, map_id, is_current, stored_filename FROM map_versions ORDER BY id"),
            (std::vector<std::string>{std::to_string(k_version) + "|" + std::to_string(k) + "|1|∅",
                                      std::to_string(r_old) + "|" + std::to_string(k) + "|0|∅",
                                      std::to_string(r_current) + "|" + std::to_string(k) + "|0|gone (v1).pugc"}));
  // The picture whose path K has went with R's row; the other one moved.
  EXPECT_EQ(rows("SELECT id, map_id, position, is_primary FROM screenshots ORDER BY id"),
            (std::vector<std::string>{std::to_string(moved - 1) + "|" + std::to_string(k) + "|0|1",
                                      std::to_string(moved) + "|" + std::to_string(k) + "|1|0"}));
  EXPECT_EQ(integer("SELECT variant_of FROM maps WHERE id = ?1", v), k);
  // K was a variant of R: not of itself now, and R is gone.
  EXPECT_EQ(integer("SELECT variant_of FROM maps WHERE id = ?1", k), std::nullopt);
  EXPECT_EQ(text("SELECT notes FROM maps WHERE id = ?1", k), "word");
  EXPECT_EQ(journal(), "merged");

  // A playlist of the snapshot is deleted before the undo: its membership is
  // left out, everything else comes back.
  ok(c().run("DELETE FROM playlists WHERE id = ?1", dropped_list));
  ok(restore_snapshot(c(), restore_plan()));
  EXPECT_EQ(text("SELECT filename FROM maps WHERE id = ?1", r), "gone.pugc");
  EXPECT_EQ(text("SELECT tags FROM maps WHERE id = ?1", r), R"(["Night"])");
  // The snapshot returns both versions to their map under their old ids, makes the newer one
  // current again and clears the archive name.
  EXPECT_EQ(rows("SELECT id, map_id, is_current, stored_filename FROM map_versions ORDER BY id"),
            (std::vector<std::string>{std::to_string(k_version) + "|" + std::to_string(k) + "|1|∅",
                                      std::to_string(r_old) + "|" + std::to_string(r) + "|0|∅",
                                      std::to_string(r_current) + "|" + std::to_string(r) + "|1|∅"}));
  // Positions and primary marks come from the snapshot as well, so the moved picture is back at 0
  // and primary. The picture that went with the row returns under its old id.
  EXPECT_EQ(rows("SELECT id, map_id, path, position, is_primary FROM screenshots ORDER BY id"),
            (std::vector<std::string>{std::to_string(moved - 1) + "|" + std::to_string(k) + "|same|0|1",
                                      std::to_string(moved) + "|" + std::to_string(r) + "|own|0|1",
                                      std::to_string(doubled) + "|" + std::to_string(r) + "|same|1|0"}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM map_filename_history WHERE map_id = " + std::to_string(r)), 1);
  // One row in the whole table: the restored map is back at position 3, the kept map has left the
  // playlist, and the deleted playlist leaves no trace.
  EXPECT_EQ(rows("SELECT playlist_id, map_id, position FROM playlist_maps ORDER BY map_id"),
            (std::vector<std::string>{std::to_string(kept_list) + "|" + std::to_string(r) + "|3"}));
  EXPECT_EQ(text("SELECT notes FROM maps WHERE id = ?1", k), std::nullopt);
  EXPECT_EQ(text("SELECT tags FROM maps WHERE id = ?1", k), R"(["Race"])");
  EXPECT_EQ(integer("SELECT variant_of FROM maps WHERE id = ?1", v), r);
}

TEST_F(VersionMerge, ASharedFileHashFailsAndChangesNothing) {
  version(k, "h0", false);  // the same file as R's older version
  // Read after the extra version was added, so the comparison covers that row too.
  auto before = rows("SELECT id, map_id, is_current FROM map_versions ORDER BY id");
  auto res = merge_map_rows_as_version(c(), plan);
  // The clash appears only when the older version moves to the kept map, which already has a
  // version with hash h0. It surfaces as a database error, and the rollback takes the journal
  // entry with it.
  ASSERT_FALSE(res);
  EXPECT_EQ(res.error().kind(), ErrorKind::Db);
  EXPECT_EQ(rows("SELECT id, map_id, is_current FROM map_versions ORDER BY id"), before);
  EXPECT_EQ(count("SELECT COUNT(*) FROM maps WHERE id = " + std::to_string(r)), 1);
  EXPECT_EQ(journal(), std::nullopt);
}

TEST_F(VersionMerge, RestoreRefusalsRollBackTheMapRow) {
  ok(merge_map_rows_as_version(c(), plan));
  // Counts the removed map's row. It must stay 0 after each refusal, even where the refusal
  // concerns a later table or the kept map.
  auto gone_back = [&] { return count("SELECT COUNT(*) FROM maps WHERE id = " + std::to_string(r)); };

  RestorePlan p = restore_plan();
  // Inserted as the second table, so a permitted one precedes it and the refusal cannot depend on
  // the bad name coming first.
  p.snapshot.tables.insert(p.snapshot.tables.begin() + 1,
                           std::make_pair(std::string("settings"), std::vector<nlohmann::json>{{{"key", "x"}}}));
  EXPECT_EQ(refusal([&] { return restore_snapshot(c(), p); }),
            (Texts{"Unbekannte Tabelle settings.", "Unknown table settings."}));
  EXPECT_EQ(gone_back(), 0);

  p = restore_plan();
  // Table 2 is the file name history. SQLite ignores case in column names, so only an exact
  // comparison with the permitted names turns the capital O away.
  p.snapshot.tables[2].second.push_back(nlohmann::json{{"map_id", r}, {"Old_filename", "x"}});
  EXPECT_EQ(refusal([&] { return restore_snapshot(c(), p); }),
            (Texts{"Unbekannte Spalte Old_filename in map_filename_history.",
                   "Unknown column Old_filename in map_filename_history."}));
  EXPECT_EQ(gone_back(), 0);

  p = restore_plan();
  // Tags are no fill column. They are restored through the plan's own tags field, so the fill list
  // must not reach them.
  p.filled.push_back({"tags", "[]"});
  EXPECT_EQ(refusal([&] { return restore_snapshot(c(), p); }),
            (Texts{"Unbekannte Spalte tags.", "Unknown column tags."}));
  EXPECT_EQ(gone_back(), 0);

  // A stored file name that is no plain name is never written back.
  p = restore_plan();
  p.snapshot.map["filename"] = "../outside.pugc";
  EXPECT_EQ(refusal([&] { return restore_snapshot(c(), p); }),
            (Texts{"Ungültiger Dateiname: „../outside.pugc“", "Invalid file name: \"../outside.pugc\""}));
  EXPECT_EQ(gone_back(), 0);

  // R's file name now belongs to another map.
  int64_t other = add("gone.pugc");
  auto res = restore_snapshot(c(), restore_plan());
  ASSERT_FALSE(res);
  // The name clash comes from the database, not from a check with a message of its own. The kept
  // map's notes still read "word", so its part of the undo was not kept either.
  EXPECT_EQ(res.error().kind(), ErrorKind::Db);
  EXPECT_EQ(gone_back(), 0);
  EXPECT_EQ(text("SELECT notes FROM maps WHERE id = ?1", k), "word");
  ok(c().run("DELETE FROM maps WHERE id = ?1", other));
  // The same plan succeeds once the name is free, so the failed attempts left nothing behind that
  // would block a retry.
  ok(restore_snapshot(c(), restore_plan()));
  EXPECT_EQ(gone_back(), 1);
}

TEST_F(Merge, SnapshotRowsAsJson) {
  int64_t id = add("a.pugc");
  ok(c().run("INSERT INTO map_versions (map_id, file_hash, version_label, label_source, file_size) "
             "VALUES (?1, 'h', 'v', 'manual', 1)",
             id));
  // Rows come back as stored with their keys in byte order; an infinite real
  // becomes null, ill-formed UTF-8 is replaced.
  ok(c().run("UPDATE map_versions SET file_size = ?1, original_filename = CAST(X'41FF' AS TEXT)",
             std::numeric_limits<double>::infinity()));
  MapSnapshot s = ok(map_snapshot(c(), id));
  EXPECT_EQ(s.map["filename"], "a.pugc");
  // The order of the tables is part of the result: other tests address them by index, such as 2
  // for the file name history.
  ASSERT_EQ(s.tables.size(), 4u);
  EXPECT_EQ(s.tables[0].first, "screenshots");
  EXPECT_EQ(s.tables[3].first, "playlist_maps");
  ASSERT_EQ(s.tables[1].second.size(), 1u);
  const auto& row = s.tables[1].second[0];
  EXPECT_TRUE(row["file_size"].is_null());
  // The stored bytes are 41 FF. The 41 is "A", while FF cannot occur in UTF-8 and becomes U+FFFD,
  // written here as EF BF BD.
  EXPECT_EQ(row["original_filename"], "A\xef\xbf\xbd");
  std::vector<std::string> keys;
  for (auto it = row.begin(); it != row.end(); ++it) keys.push_back(it.key());
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));

  EXPECT_EQ(refusal([&] { return map_snapshot(c(), 999); }), (Texts{"Map 999 nicht gefunden.", "Map 999 not found."}));
  // A real blob, unlike the text cast above, is refused instead of repaired, because JSON has no
  // type that would carry it back unchanged.
  ok(c().run("UPDATE maps SET notes = X'00ff' WHERE id = ?1", id));
  EXPECT_EQ(refusal([&] { return map_snapshot(c(), id); }),
            (Texts{"Unerwartete Binärdaten im Eintrag — Zusammenführen abgebrochen.",
                   "Unexpected binary data in the entry — merge cancelled."}));
  // An entry of "tables" needs a name and its rows. One with the name alone gives a failed result,
  // not an exception.
  EXPECT_FALSE(snapshot_from_json(nlohmann::json::parse(R"({"map":{},"tables":[["maps"]]})")));
}

}  // namespace
}  // namespace vantrel::db
