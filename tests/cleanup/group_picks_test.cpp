// The groups step through the bridge: reading the picks, the duplicate fold
// and its repair, the fix and variant links, the rejections, one result per
// pick, and the undo of it all.
#include <gtest/gtest.h>

#include "cleanup/journal.hpp"
#include "core/language.hpp"
#include "platform/fault_injection.hpp"
#include "support/catalog_test.hpp"
#include "undo_fixture.hpp"

namespace vantrel::cleanup {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::testing::Op;

// The tests send picks through the bridge and compare the replies with the catalog rows, the files
// on disk, the settings and the journal. Most picks go through outcome, which sends a single one
// as a new pass and boils its result down to "ok" or the error text; groups sends several and
// returns the raw list. Applied picks must leave a journal record that the undo can take back,
// while refused or failed ones must leave neither changes nor a record, except where a fix was
// linked before its archiving failed. Rejected picks are stored in settings and flags of their
// own, which the undo does not touch.
json pick(const char* kind, int64_t keep, int64_t other, bool apply = true) {
  return {{"kind", kind}, {"keepId", keep}, {"otherId", other}, {"apply", apply}};
}

// Castle.pugc and its copy hold the same bytes, which a duplicate pick requires; Zone.pugc is the
// map that does not match them.
class GroupPicks : public UndoTest {
 protected:
  // Two entries of one file, and a third map; `copy` is in `_Archive` when
  // asked.
  void SetUp() override {
    UndoTest::SetUp();
    // Both files must be on disk before maps runs, because the id_of calls after it look up their
    // rows.
    test::write_file(ugc / "Castle.pugc", "the same bytes");
    test::write_file(ugc / "Castle (2).pugc", "the same bytes");
    other = maps({"Zone.pugc"})[0];
    keep = id_of("Castle.pugc");
    copy = id_of("Castle (2).pugc");
  }
  json groups(const json& picks, bool new_pass = true) {
    return ok("apply_cleanup_groups", {{"picks", picks}, {"newPass", new_pass}});
  }
  // The one result's error, or "ok".
  std::string outcome(const json& p) {
    json r = groups(json::array({p}));
    EXPECT_EQ(r.size(), 1u);
    // The expectation above does not stop the test, so this check keeps an empty list from being
    // indexed.
    if (r.size() != 1) return "?";
    return r[0]["ok"].get<bool>() ? "ok" : r[0]["error"].get<std::string>();
  }
  std::string setting(const std::string& key) { return text("SELECT value FROM settings WHERE key = '" + key + "'"); }
  int64_t keep = 0, copy = 0, other = 0;
};

TEST_F(GroupPicks, APickIsAnObjectOrAListAndABadOneFailsTheCommandBeforeAnything) {
  // The accepted cases are all rejections, so they move no file and later cases still find the
  // same maps. Numbers must be whole and fit a signed 64-bit integer, and a list must have four or
  // five values.
  const struct {
    const char* name;
    json picks;
    const char* error;  // empty: accepted
  } cases[] = {
      {"object, other keys ignored",
       json::array({{{"kind", "version"}, {"keepId", keep}, {"otherId", other}, {"apply", false}, {"x", 1}}}), ""},
      {"four values", json::array({json::array({"duplicate", keep, other, false})}), ""},
      {"five values", json::array({json::array({"fix", keep, other, false, true})}), ""},
      {"unknown kind", json::array({pick("copy", keep, other, false)}),
       "unknown variant `copy`, expected one of `version`, `fix`, `variant`, `duplicate`"},
      {"a fraction", json::array({json::array({"version", 1.5, other, false})}),
       "invalid type: floating point `1.5`, expected i64"},
      {"above 2^63-1", json::parse(R"([["version", 9223372036854775808, 1, false]])"),
       "invalid value: integer `9223372036854775808`, expected i64"},
      {"missing key", json::array({{{"kind", "version"}, {"keepId", 1}, {"otherId", 2}}}), "missing field `apply`"},
      {"three values", json::array({json::array({"version", 1, 2})}), "invalid length 3, expected 4 or 5 elements"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = b.call("apply_cleanup_groups", {{"picks", c.picks}, {"newPass", true}});
    if (*c.error == '\0') {
      EXPECT_TRUE(a.ok) << a.body;
      continue;
    }
    ASSERT_FALSE(a.ok);
    // The error arrives as a JSON string, so it is parsed before the comparison to undo the
    // quoting.
    EXPECT_EQ(json::parse(a.body).get<std::string>(),
              std::string("invalid args `picks` for command `apply_cleanup_groups`: ") + c.error);
  }
  // The accepted version and duplicate picks name the same two maps and share one pair; a rejected
  // fix stores no pair. The smaller id comes first, whichever map was to be kept.
  EXPECT_EQ(setting("cleanup.distinct"), "[[" + n(std::min(keep, other)) + "," + n(std::max(keep, other)) + "]]")
      << "only the accepted rejections stored a pair";
}

TEST_F(GroupPicks, AnEmptyListBeginsAndEndsThePass) {
  EXPECT_EQ(groups(json::array()), json::array());
  // Even without picks the request for a new pass is noted, but no journal is written.
  EXPECT_EQ(setting("cleanup.pending_pass"), "1");
  EXPECT_EQ(setting("cleanup.last"), "∅");
}

// Each text in both languages: the pick's message is the user's language.
TEST_F(GroupPicks, ADuplicatePickThatNoLongerFitsFailsWithItsText) {
  const int64_t wished = maps({"Wish.pugc"})[0];
  sql("UPDATE maps SET status = 'wishlist' WHERE id = " + n(wished));
  const int64_t trashed = maps({"Bin.pugc"})[0];
  // Trashed by the command and not by SQL, so the file moves along with the status.
  ok("trash_map", {{"id", trashed}});
  // The list number has to be missing from the message: 07 Zone Run appears there as Zone Run.
  sql("UPDATE maps SET display_name = '07 Zone Run' WHERE id = " + n(other));
  const struct {
    const char* name;
    json pick;
    const char* en;
    const char* de;
  } cases[] = {
      {"the same map twice", pick("duplicate", keep, keep), "The suggestion no longer fits — please tidy up again.",
       "Der Vorschlag passt nicht mehr – bitte neu aufräumen."},
      {"a wish-list map", pick("duplicate", keep, wished), "The suggestion no longer fits — please tidy up again.",
       "Der Vorschlag passt nicht mehr – bitte neu aufräumen."},
      {"a trashed map", pick("duplicate", trashed, keep), "The suggestion no longer fits — please tidy up again.",
       "Der Vorschlag passt nicht mehr – bitte neu aufräumen."},
      {"files that differ, the other map's label first", pick("duplicate", keep, other),
       "“Zone Run” and “Castle” are no longer the same file.",
       "„Zone Run“ und „Castle“ sind nicht mehr dieselbe Datei."},
      {"a vanished map", pick("duplicate", keep, 999), "The map no longer exists.", "Die Map gibt es nicht mehr."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set_lang(Lang::En);
    // The same pick is sent once per language, which works because a refusal leaves the maps as
    // they were.
    EXPECT_EQ(outcome(c.pick), c.en);
    set_lang(Lang::De);
    EXPECT_EQ(outcome(c.pick), c.de);
  }
  set_lang(Lang::En);
  EXPECT_EQ(setting("cleanup.last"), "∅") << "nothing was recorded";
  EXPECT_EQ(text("SELECT status FROM maps WHERE id = " + n(copy)), "installed");
}

TEST_F(GroupPicks, ADuplicateFoldsIntoTheKeptMapAndGoesToTheTrash) {
  // Notes of nothing but spaces count as empty, so the copy's notes take their place. Tags are
  // compared without regard to case: Race is dropped because race is there, and Fun is added.
  sql("UPDATE maps SET tags = '[\"race\"]', notes = '   ' WHERE id = " + n(keep));
  sql("UPDATE maps SET tags = '[\"Race\",\"Fun\"]', notes = 'from the copy', rating = 4 WHERE id = " + n(copy));
  // The copy has one picture of its own and one whose path the kept map already has. Only the
  // first moves over, and it loses its primary mark because the kept map has a primary picture.
  sql("INSERT INTO screenshots (map_id, path, is_primary, position) VALUES (" + n(keep) + ", '/p/k.png', 1, 0), (" +
      n(copy) + ", '/p/c.png', 1, 0), (" + n(copy) + ", '/p/k.png', 0, 1)");
  const int64_t list = ok("create_playlist", {{"name", "Best"}}).get<int64_t>();
  // The copy stands second in the playlist, after the third map, and the kept map must take over
  // exactly that position.
  ok("add_to_playlist", {{"playlistId", list}, {"mapIds", {other, copy}}});
  // This variant hangs on the copy, so it has to be pointed at the kept map when the copy goes to
  // the trash.
  sql("UPDATE maps SET variant_of = " + n(copy) + ", variant_label = 'Night' WHERE id = " + n(other));

  EXPECT_EQ(outcome(pick("duplicate", keep, copy)), "ok");
  EXPECT_EQ(text("SELECT tags FROM maps WHERE id = " + n(keep)), R"(["race","Fun"])") << "Race is not added beside race";
  EXPECT_EQ(text("SELECT notes || '|' || rating FROM maps WHERE id = " + n(keep)), "from the copy|4");
  EXPECT_EQ(test::sql_rows(b.catalog(), "SELECT map_id = " + n(keep) + ", path, is_primary FROM screenshots ORDER BY id"),
            (std::vector<std::string>{"1|/p/k.png|1", "1|/p/c.png|0", "0|/p/k.png|0"}))
      << "the kept map keeps its primary picture; a picture whose path it has stays behind";
  EXPECT_EQ(q("SELECT position FROM playlist_maps WHERE playlist_id = " + n(list) + " AND map_id = " + n(keep)), 2);
  EXPECT_EQ(q("SELECT variant_of FROM maps WHERE id = " + n(other)), keep);
  EXPECT_EQ(text("SELECT status FROM maps WHERE id = " + n(copy)), "trashed");
  EXPECT_TRUE(fs::exists(ugc / "_Trash" / "Castle (2).pugc"));
  Journal j = journal();
  ASSERT_EQ(j.duplicates.size(), 1u);
  EXPECT_EQ(j.duplicates[0].label, "Castle");
  // The record holds the kept map's tags from before the merge, not the merged list, since that is
  // what an undo needs to write back.
  EXPECT_EQ(j.duplicates[0].keep_tags, std::vector<std::string>{"race"});
  EXPECT_EQ(j.duplicates[0].added_playlists, std::vector<int64_t>{list});
  EXPECT_EQ(j.duplicates[0].repointed_variants, std::vector<int64_t>{other});
}

TEST_F(GroupPicks, AnArchivedCopyIsFoldedToo) {
  // The copy's file now lies in _Archive, so the move to the trash has to start from there.
  ok("archive_map", {{"id", copy}});
  EXPECT_EQ(outcome(pick("duplicate", keep, copy)), "ok");
  EXPECT_TRUE(fs::exists(ugc / "_Trash" / "Castle (2).pugc"));
}

TEST_F(GroupPicks, AFailedTrashMoveRevertsTheMergeWithTheJournalInOneGo) {
  // The kept map has no notes, so this text would show up on it if any of the merge stayed.
  sql("UPDATE maps SET notes = 'n' WHERE id = " + n(copy));
  platform::testing::FailureScope scope;
  // The next rename fails with EACCES, which is the copy's move to the trash.
  platform::testing::fail_next(Op::Rename, EACCES);
  const std::string error = outcome(pick("duplicate", keep, copy));
  EXPECT_NE(error, "ok");
  EXPECT_EQ(text("SELECT notes FROM maps WHERE id = " + n(keep)), "∅") << "the merge went back";
  EXPECT_EQ(text("SELECT status FROM maps WHERE id = " + n(copy)), "installed");
  EXPECT_TRUE(fs::exists(ugc / "Castle (2).pugc"));
  EXPECT_EQ(setting("cleanup.last"), "∅") << "no record of a merge that is gone";
  EXPECT_EQ(setting("cleanup.pending_pass"), "1");
}

// The version merge's refusals as a pick meets them; each changes nothing.
TEST_F(GroupPicks, AVersionPickThatTheMergeRefusesChangesNothing) {
  const int64_t older = maps({"Zone v1.pugc"})[0];
  // The label and the link make this map a variant, which a version merge with the plain older map
  // must refuse.
  const int64_t night = maps({"Zone [Night].pugc"})[0];
  sql("UPDATE maps SET variant_label = 'Night', variant_of = " + n(keep) + " WHERE id = " + n(night));
  ok("trash_map", {{"id", copy}});
  // Taken after the trashing and the SQL changes above, so that only what the picks do could make
  // a difference.
  const auto before = library_state();
  // The version merge has refusals of its own: a map with itself is reported as the same file, and
  // a trashed map gets the text about the archive.
  const struct {
    const char* name;
    json pick;
    const char* en;
  } cases[] = {
      {"a map with itself", pick("version", other, other), "“Zone” contains the same file as “Zone” — please check by hand."},
      {"a trashed map", pick("version", keep, copy), "One of the two maps is in the archive — please reactivate it first."},
      {"a variant and a plain map", pick("version", older, night),
       "A variant or fix can't be merged as a version — only versions of the same map."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outcome(c.pick), c.en);
  }
  EXPECT_EQ(library_state(), before);
  EXPECT_EQ(setting("cleanup.last"), "∅");
}

TEST_F(GroupPicks, AFailedVersionMergeTransactionPutsTheFileBack) {
  // The trigger aborts any delete from maps, so the merge fails in the catalog when it removes the
  // older map's row.
  sql("CREATE TRIGGER refuse BEFORE DELETE ON maps BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  const int64_t older = maps({"Zone v1.pugc"})[0];
  EXPECT_NE(outcome(pick("version", other, older)), "ok");
  EXPECT_TRUE(fs::exists(ugc / "Zone v1.pugc"));
  // The archive folder may be missing or empty. Its existence is tested first because is_empty
  // throws for a path that does not exist.
  EXPECT_FALSE(fs::exists(ugc / "_Archive") && !fs::is_empty(ugc / "_Archive"));
  EXPECT_EQ(setting("cleanup.last"), "∅");
}

// Adds a map whose name marks it as a fix of Castle, whereas Zone carries no label that a variant
// link could use.
class VariantPicks : public GroupPicks {
 protected:
  void SetUp() override {
    GroupPicks::SetUp();
    fix = maps({"Castle Fix.pugc"})[0];
  }
  int64_t fix = 0;
};

TEST_F(VariantPicks, AFixIsLinkedAndRenamedAndTheOriginalArchived) {
  json p = pick("fix", keep, fix);
  // pick does not write this optional key, so it is added to the object; without it a pick asks
  // only for the link.
  p["archiveOriginal"] = true;
  EXPECT_EQ(outcome(p), "ok");
  EXPECT_EQ(q("SELECT variant_of FROM maps WHERE id = " + n(fix)), keep);
  EXPECT_EQ(q("SELECT variant_fix FROM maps WHERE id = " + n(fix)), 1);
  EXPECT_EQ(text("SELECT status FROM maps WHERE id = " + n(keep)), "archived");
  Journal j = journal();
  // One entry for each changed map, the fix first and then the original. Both carry an
  // after-state: the fix points at the kept map, the original is archived.
  ASSERT_EQ(j.entries.size(), 2u);
  EXPECT_EQ(j.entries[0].map_id, fix);
  EXPECT_EQ(j.entries[1].map_id, keep);
  ASSERT_TRUE(j.entries[0].after);
  EXPECT_EQ(j.entries[0].after->variant_of, keep);
  EXPECT_TRUE(j.entries[1].after && j.entries[1].after->archived);
}

TEST_F(VariantPicks, AVariantWithoutALabelInItsNameRecordsNothing) {
  EXPECT_EQ(outcome(pick("variant", keep, other)), "The suggestion no longer fits — please tidy up again.");
  set_lang(Lang::De);
  // The second call meets the same maps, since the first one neither linked nor recorded anything.
  EXPECT_EQ(outcome(pick("variant", keep, other)), "Der Vorschlag passt nicht mehr – bitte neu aufräumen.");
  EXPECT_EQ(setting("cleanup.last"), "∅");
  EXPECT_EQ(text("SELECT variant_of FROM maps WHERE id = " + n(other)), "∅");
}

TEST_F(VariantPicks, AFailedRenameLeavesNeitherLinkNorEntries) {
  platform::testing::FailureScope scope;
  // The rename that fails is the fix's own, which comes before the archiving, so the link is taken
  // back and the original stays installed.
  platform::testing::fail_next(Op::Rename, EACCES);
  json p = pick("fix", keep, fix);
  p["archiveOriginal"] = true;
  EXPECT_NE(outcome(p), "ok");
  EXPECT_EQ(text("SELECT variant_of FROM maps WHERE id = " + n(fix)), "∅");
  EXPECT_EQ(q("SELECT variant_fix FROM maps WHERE id = " + n(fix)), 0);
  EXPECT_EQ(text("SELECT status FROM maps WHERE id = " + n(keep)), "installed");
  EXPECT_EQ(setting("cleanup.last"), "∅");
}

TEST_F(VariantPicks, AFailedArchivingIsReportedAndTheLinkStays) {
  // The fix's own file is untouched, so linking and renaming it succeed and only the archiving has
  // nothing to move.
  fs::remove(ugc / "Castle.pugc");  // the original's file is nowhere
  json p = pick("fix", keep, fix);
  p["archiveOriginal"] = true;
  EXPECT_EQ(outcome(p), "Linked, but the original could not be archived: “Castle.pugc” is not in the UGC folder.");
  EXPECT_EQ(q("SELECT variant_of FROM maps WHERE id = " + n(fix)), keep);
  // The original keeps its entry even though its archiving failed, beside that of the linked fix.
  EXPECT_EQ(journal().entries.size(), 2u);
  // Unlinks the fix by hand so that the German run goes through linking again and fails at the
  // same point.
  sql("UPDATE maps SET variant_of = NULL, variant_label = NULL, variant_fix = 0 WHERE id = " + n(fix));
  set_lang(Lang::De);
  EXPECT_EQ(outcome(p), "Verknüpft, aber das Original ließ sich nicht archivieren: „Castle.pugc“ liegt nicht im "
                        "UGC-Ordner.");
}

TEST_F(VariantPicks, RejectionsAreRememberedOutsideTheJournal) {
  // Rejected version and duplicate picks are stored as pairs of ids. A rejected fix sets the
  // dismissed flag on the other map instead and adds no pair.
  json r = groups({pick("version", other, keep, false), pick("duplicate", copy, keep, false),
                   pick("fix", keep, fix, false)});
  for (const auto& x : r) EXPECT_TRUE(x["ok"].get<bool>()) << x.dump();
  // The ids are not fixed in advance, so the expected text is built from them, each pair with its
  // smaller id first.
  const auto [lo, hi] = std::minmax(keep, other);
  const auto [lo2, hi2] = std::minmax(keep, copy);
  EXPECT_EQ(setting("cleanup.distinct"),
            lo2 < lo ? "[[" + n(lo2) + "," + n(hi2) + "],[" + n(lo) + "," + n(hi) + "]]"
                     : "[[" + n(lo) + "," + n(hi) + "],[" + n(lo2) + "," + n(hi2) + "]]");
  EXPECT_EQ(q("SELECT variant_hint_dismissed FROM maps WHERE id = " + n(fix)), 1);
  EXPECT_EQ(setting("cleanup.last"), "∅");
}

TEST_F(VariantPicks, OneResultPerPickInPickOrderAlsoForVanishedMaps) {
  // The ids from 901 on belong to no map. A missing kept map is reported under the other map's id,
  // and rejecting a vanished variant still succeeds with a null error.
  json r = groups({pick("version", keep, 901), pick("fix", keep, 902), pick("duplicate", 903, copy),
                   pick("variant", keep, 904, false)});
  std::vector<std::string> got;
  for (const auto& x : r)
    got.push_back(n(x["otherId"].get<int64_t>()) + " " + (x["error"].is_null() ? "null" : x["error"].get<std::string>()));
  EXPECT_EQ(got, (std::vector<std::string>{"901 The map no longer exists.", "902 The map no longer exists.",
                                           n(copy) + " The map no longer exists.", "904 null"}));
  // The raw body is compared because parsing into json sorts the keys, which would hide their
  // order in the reply.
  auto raw = b.call("apply_cleanup_groups", {{"picks", {pick("version", keep, 901)}}, {"newPass", false}});
  EXPECT_EQ(raw.body, R"([{"otherId":901,"ok":false,"error":"The map no longer exists."}])");
}

TEST_F(VariantPicks, TheUndoTakesEveryAppliedPickBackAndKeepsTheRejections) {
  const int64_t older = maps({"Zone v1.pugc"})[0];
  sql("UPDATE maps SET tags = '[]'");  // as a revert writes no tags
  const auto before = library_state();
  json p = pick("fix", keep, fix);
  p["archiveOriginal"] = true;
  // Castle takes part in two of these picks: it takes in the copy and is then archived as the
  // fix's original. The undo has to unwind both on the same map.
  json r = groups({pick("duplicate", keep, copy), p, pick("version", other, older)});
  for (const auto& x : r) EXPECT_TRUE(x["ok"].get<bool>()) << x.dump();
  const int64_t spare = maps({"Spare [Hard].pugc"})[0];
  // Sent within the same pass, so the journal of the three applied picks is still the one being
  // undone. The rejections themselves must outlast it.
  groups({pick("version", keep, other, false), pick("variant", keep, spare, false)}, false);
  const auto rejected = setting("cleanup.distinct");
  EXPECT_EQ(ok("get_cleanup_undo_count"), 4) << "the fix and its original, the copy, the older version";

  json undone = undo();
  EXPECT_EQ(undone["problems"], json::array());
  EXPECT_EQ(setting("cleanup.distinct"), rejected);
  EXPECT_EQ(q("SELECT variant_hint_dismissed FROM maps WHERE id = " + n(spare)), 1);
  // Spare was added after the first state was taken, so its row and its file have to go before the
  // two are compared.
  sql("DELETE FROM maps WHERE id = " + n(spare));
  fs::remove(ugc / "Spare [Hard].pugc");
  // The copy leaves the trash under the first free of its names (here its
  // in-game one), as every restore from the trash does.
  const std::string back = filename(copy);
  auto after = library_state();
  for (auto& line : after)
    if (auto at = line.find(back); at != std::string::npos) line.replace(at, back.size(), "Castle (2).pugc");
  // Replacing the name inside a line can change where that line sorts, so both sides are sorted
  // again and only their contents count.
  std::sort(after.begin(), after.end());
  auto want = before;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(after, want);
}

}  // namespace
}  // namespace vantrel::cleanup
