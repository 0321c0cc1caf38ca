// The names and categories steps of the tidy-up through their commands:
// what each choice or pick leaves on the map, its file and the journal, the
// maps the rename step refuses or cannot rename (put back as they were),
// one pass across two applies, failures injected into a rename and into the
// catalog, and the re-sync when the game sees maps by categories.
#include <gtest/gtest.h>

#include <cerrno>

#include "cleanup/undo_fixture.hpp"
#include "platform/fault_injection.hpp"
#include "support/log_capture.hpp"

namespace vantrel::cleanup {
namespace {

using nlohmann::json;
using platform::testing::Op;

class ApplyChoices : public UndoTest {
 protected:
  // Version and creator default to JSON null, which the command accepts as no value; both keys are
  // always sent.
  json choice(int64_t id, const std::string& name, json version = nullptr, json creator = nullptr) {
    return json{{"mapId", id}, {"displayName", name}, {"version", version}, {"creator", creator}};
  }
  // new_pass true starts a new journal in place of the earlier run's; false adds to the pass that
  // is there, unless a new one is still pending.
  json names(json choices, bool new_pass = true) {
    return ok("apply_cleanup_names", {{"choices", std::move(choices)}, {"newPass", new_pass}});
  }
  json categories(json picks, bool new_pass = true) {
    return ok("apply_cleanup_categories", {{"picks", std::move(picks)}, {"newPass", new_pass}});
  }
  json pick(int64_t id, const std::string& category) { return json{{"mapId", id}, {"category", category}}; }
  // One line per result: "id ok|no filename (error)".
  std::string lines(const json& results) {
    // An empty result list gives an empty string, which the cases without any result compare with.
    std::string out;
    for (const auto& r : results)
      out += (out.empty() ? "" : "; ") + n(r["id"].get<int64_t>()) + (r["ok"].get<bool>() ? " ok " : " no ") +
             r["filename"].get<std::string>() + (r["error"].is_null() ? "" : " (" + r["error"].get<std::string>() + ")");
    return out;
  }
  // In SQL, joining with NULL makes the whole text NULL, so columns that may be NULL become ∅. The
  // order is name, version, creator, category, its source, its hint, variant label, variant flag:
  // "zone|∅|∅|TDM|manual|TDM|∅|0".
  std::string fields(int64_t id) {
    return text("SELECT ifnull(display_name, '∅') || '|' || ifnull(version, '∅') || '|' || ifnull(creator, '∅') || "
                "'|' || ifnull(game_mode, '∅') || '|' || ifnull(category_source, '∅') || '|' || "
                "ifnull(category_hint, '∅') || '|' || ifnull(variant_label, '∅') || '|' || variant_fix "
                "FROM maps WHERE id = " + n(id));
  }
  std::vector<int64_t> journal_maps() {
    std::vector<int64_t> out;
    for (const auto& e : journal().entries) out.push_back(e.map_id);
    return out;
  }
  std::string setting(const std::string& key) { return text("SELECT value FROM settings WHERE key = '" + key + "'"); }
  // A tidy-up of an earlier run, which a new pass that records nothing must leave undoable.
  void earlier_tidy_up(int64_t id) {
    // The default new_pass leaves this map as the journal's only entry. A failing ASSERT here
    // leaves only the helper, not the calling test.
    names(json::array({choice(id, "Earlier")}));
    ASSERT_EQ(journal_maps(), std::vector<int64_t>{id});
  }
};

TEST_F(ApplyChoices, NamesAreWrittenAndFilesRenamedInChoiceOrder) {
  auto id = maps({"b one.pugc", "a two.pugc", "gone.pugc"});
  sql("DELETE FROM maps WHERE id = " + n(id[2]));  // deleted after the analysis
  // The choices run against the order of the file names and have the deleted map in the middle, so
  // neither sorting nor a stop at the gap would pass.
  const json choices = json::array({choice(id[0], " Bravo ", "  ", "Ann"), choice(id[2], "Gone"),
                                    choice(id[1], "Alpha", "2", nullptr)});

  const json preview = ok("preview_cleanup_names", {{"choices", choices}});
  EXPECT_EQ(preview.dump(), R"({")" + n(id[0]) + R"(":"Bravo - Ann.pugc",")" + n(id[1]) + R"(":"Alpha.pugc"})")
      << "decimal keys in choice order; a gone map has no key";
  EXPECT_EQ(filename(id[0]), "b one.pugc") << "the preview changes nothing";

  auto answer = b.call("apply_cleanup_names", {{"choices", choices}, {"newPass", true}});
  ASSERT_TRUE(answer.ok) << answer.body;
  // ordered_json keeps the keys as they came; plain json would sort them and make the check of
  // their order below worthless.
  const auto results = nlohmann::ordered_json::parse(answer.body);
  EXPECT_EQ(lines(results), n(id[0]) + " ok Bravo - Ann.pugc; " + n(id[1]) + " ok Alpha.pugc");
  std::vector<std::string> keys;
  for (auto it = results[0].begin(); it != results[0].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "ok", "filename", "error"}));
  EXPECT_EQ(fields(id[0]), "Bravo|∅|Ann|∅|∅|∅|∅|0") << "trimmed; the blank version cleared";
  // The version 2 chosen for "Alpha" is stored in the fields but does not enter the file name.
  EXPECT_EQ(fields(id[1]), "Alpha|2|∅|∅|∅|∅|∅|0");
  EXPECT_EQ(journal_maps(), (std::vector<int64_t>{id[0], id[1]}));
  EXPECT_EQ(journal().entries[0].after->display_name, "Bravo");
  EXPECT_EQ(ok("get_cleanup_undo_count"), 2);
}

TEST_F(ApplyChoices, MapsOutsideTheGameAreRefusedAndLeftAsTheyWere) {
  auto id = maps({"arch.pugc", "wish.pugc", "trash.pugc", "fine.pugc"});
  sql("UPDATE maps SET status = 'archived' WHERE id = " + n(id[0]));
  sql("UPDATE maps SET status = 'wishlist' WHERE id = " + n(id[1]));
  sql("UPDATE maps SET status = 'trashed', display_name = 'Rubbish' WHERE id = " + n(id[2]));
  const std::string before = fields(id[0]) + fields(id[1]) + fields(id[2]);
  const json choices = json::array({choice(id[0], "New A"), choice(id[1], "New W"), choice(id[2], "New T"),
                                    choice(id[3], "Fine Map")});
  // The wish-list map gets the same answer as the archived one. The trash message names the map by
  // the chosen "New T", not by its stored "Rubbish", and the result keeps the current file name.
  EXPECT_EQ(lines(names(choices)), n(id[0]) + " no arch.pugc (Archived — reactivate it first); " + n(id[1]) +
                                       " no wish.pugc (Archived — reactivate it first); " + n(id[2]) +
                                       " no trash.pugc (“New T” is in the trash. Restore it first.); " + n(id[3]) +
                                       " ok Fine Map.pugc");
  EXPECT_EQ(fields(id[0]) + fields(id[1]) + fields(id[2]), before);
  EXPECT_EQ(journal_maps(), std::vector<int64_t>{id[3]});

  set_lang(Lang::De);
  const json picks = json::array({pick(id[0], "TDM")});
  EXPECT_EQ(lines(categories(picks, false)), n(id[0]) + " no arch.pugc (Archiviert — erst reaktivieren)");
  EXPECT_EQ(fields(id[0]), before.substr(0, fields(id[0]).size())) << "no new category";
  EXPECT_EQ(journal_maps(), std::vector<int64_t>{id[3]});
}

TEST_F(ApplyChoices, WhenNothingIsRecordedThePreviousTidyUpStaysUndoable) {
  auto id = maps({"x.pugc", "y.pugc", "z.pugc"});
  sql("UPDATE maps SET status = 'archived' WHERE id = " + n(id[1]));
  struct Case {
    const char* what;
    const char* command;
    json items;
  };
  const Case cases[] = {
      {"no choices", "apply_cleanup_names", json::array()},
      {"no picks", "apply_cleanup_categories", json::array()},
      {"every choice refused", "apply_cleanup_names", json::array({choice(id[1], "Other")})},
      {"every choice's map gone", "apply_cleanup_names", json::array({choice(999, "Other")})},
      {"every pick refused", "apply_cleanup_categories", json::array({pick(id[1], "TDM")})},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // Clears journal and pass marks, so that no case starts with the pending pass of the one
    // before.
    sql("DELETE FROM settings WHERE key LIKE 'cleanup.%'");
    earlier_tidy_up(id[0]);
    const std::string previous = setting("cleanup.last");
    const char* key = std::string(k.command) == "apply_cleanup_names" ? "choices" : "picks";
    // A gone map, 999, yields no result, while a refused one yields a line. The empty check comes
    // first because items[0] on an empty array must not be read.
    EXPECT_EQ(lines(ok(k.command, {{key, k.items}, {"newPass", true}})),
              k.items.empty() || k.items[0]["mapId"] == 999 ? "" : n(id[1]) + " no y.pugc (Archived — reactivate it first)");
    EXPECT_EQ(setting("cleanup.last"), previous);
    // The wish for a new pass is remembered instead of carried out: opening it at once would have
    // thrown away the undo of the earlier run for nothing.
    EXPECT_EQ(setting("cleanup.pending_pass"), "1");
    EXPECT_EQ(setting("cleanup.pass_previous"), "∅");
  }
  // The next apply of the run opens the pass although it asks for none.
  names(json::array({choice(id[2], "Zed")}), false);
  // The pending mark outweighs newPass false: the entry of x is gone and the mark is used up.
  EXPECT_EQ(journal_maps(), std::vector<int64_t>{id[2]});
  EXPECT_EQ(setting("cleanup.pending_pass"), "∅");
}

TEST_F(ApplyChoices, TwoAppliesOfOneRunAreOnePassAndAnyPendingValueOpensANewOne) {
  auto id = maps({"castle.pugc", "zone.pugc", "arena.pugc"});
  earlier_tidy_up(id[2]);
  // Opens the pass, which drops the earlier entry of arena; the next call asks for none and joins
  // it.
  names(json::array({choice(id[0], "Castle Keep")}), true);
  EXPECT_EQ(lines(categories(json::array({pick(id[1], "TDM"), pick(id[0], "RACE")}), false)),
            n(id[1]) + " ok TDM - zone.pugc; " + n(id[0]) + " ok RACE - Castle Keep.pugc");
  EXPECT_EQ(journal_maps(), (std::vector<int64_t>{id[0], id[1], id[0]})) << "the earlier run's journal is gone";
  // Counts maps, not entries: there are three entries, but castle is in two of them.
  EXPECT_EQ(ok("get_cleanup_undo_count"), 2);
  EXPECT_EQ(fields(id[1]), "zone|∅|∅|TDM|manual|TDM|∅|0") << "the hint follows the new file name";

  // The command itself writes "1"; another value has to count as pending too.
  sql("INSERT INTO settings (key, value) VALUES ('cleanup.pending_pass', 'yes')");
  names(json::array({choice(id[2], "Arena")}), false);
  EXPECT_EQ(journal_maps(), std::vector<int64_t>{id[2]});
  EXPECT_EQ(ok("get_cleanup_undo_count"), 1);
}

TEST_F(ApplyChoices, AnUnknownCategoryStopsThePicksWithTheEarlierOnesAppliedAndRecorded) {
  auto id = maps({"one.pugc", "two.pugc", "three.pugc"});
  // The unknown name stands between two good picks, to tell what came before it from what would
  // follow; its blanks are trimmed in the message.
  const json picks = json::array({pick(id[0], "TDM"), pick(id[1], " Nowhere "), pick(id[2], "RACE")});
  EXPECT_EQ(refused("apply_cleanup_categories", {{"picks", picks}, {"newPass", true}}), "Unknown category “Nowhere”.");
  set_lang(Lang::De);
  EXPECT_EQ(refused("apply_cleanup_categories", {{"picks", picks}, {"newPass", false}}),
            "Unbekannte Kategorie „Nowhere“.");
  // The category is written one pick at a time, while file name and hint change only in the rename
  // that comes afterwards and is never reached.
  EXPECT_EQ(fields(id[0]), "one|∅|∅|TDM|manual|∅|∅|0");
  EXPECT_EQ(filename(id[0]), "one.pugc") << "not renamed";
  EXPECT_EQ(fields(id[2]), "three|∅|∅|∅|∅|∅|∅|0") << "a pick after the unknown one is not applied";
  EXPECT_EQ(journal_maps(), (std::vector<int64_t>{id[0], id[1], id[2], id[0], id[1], id[2]}))
      << "every pick's entry stays, so an undo restores what was applied";
  EXPECT_EQ(setting("cleanup.pass_previous"), "∅") << "the pass was ended";
}

TEST_F(ApplyChoices, AChainGoesThroughOnTheSecondSweepASwapIsPutBack) {
  auto id = maps({"A.pugc", "B.pugc", "X.pugc", "Y.pugc"});
  // First sweep: A cannot become B while B.pugc is there, then B becomes C. Second sweep: the name
  // B is free and A takes it. The results still come in choice order.
  EXPECT_EQ(lines(names(json::array({choice(id[0], "B"), choice(id[1], "C")}))),
            n(id[0]) + " ok B.pugc; " + n(id[1]) + " ok C.pugc");
  const std::string x = fields(id[2]), y = fields(id[3]);
  // Each wants the name the other holds, so no sweep can free one of them and both are refused.
  EXPECT_EQ(lines(names(json::array({choice(id[2], "Y"), choice(id[3], "X")}), false)),
            n(id[2]) + " no X.pugc (Another map in the library is already called “Y.pugc”.); " + n(id[3]) +
                " no Y.pugc (Another map in the library is already called “X.pugc”.)");
  EXPECT_EQ(fields(id[2]) + fields(id[3]), x + y) << "both back as they were";
  // The refused pair shared the pass of the chain, and its entries were taken out again while the
  // chain's stay.
  EXPECT_EQ(journal_maps(), (std::vector<int64_t>{id[0], id[1]}));
}

TEST_F(ApplyChoices, AFailedRenamePutsItsMapBackEntirelyTheOthersGoThrough) {
  platform::testing::FailureScope scope;
  auto id = maps({"castle.pugc", "zone.pugc"});
  test::ok(db().with([&](db::Conn& c) { return db::set_category(c, {id[0]}, db::CategoryChoice::set("RACE")); }));
  // Distinct values, even a hint that differs from the category, so that a column forgotten when
  // putting the map back would show; version stays unset because the names step tries to set it to
  // 2.
  sql("UPDATE maps SET display_name = 'Castle', creator = 'Ann', category_hint = 'FUN', variant_label = 'Night', "
      "variant_fix = 1 WHERE id = " + n(id[0]));
  const std::string before = fields(id[0]);
  for (const char* command : {"apply_cleanup_names", "apply_cleanup_categories"}) {
    SCOPED_TRACE(command);
    sql("DELETE FROM settings WHERE key LIKE 'cleanup.%'");
    const bool by_names = std::string(command) == "apply_cleanup_names";
    json items = by_names ? json::array({choice(id[0], "Big Castle", "2"), choice(id[1], "Zone " + std::string(command))})
                          : json::array({pick(id[0], "TDM"), pick(id[1], by_names ? "" : "FUN")});
    // The first map's rename fails in both sweeps; the other's goes through.
    platform::testing::fail_next(Op::Rename, EACCES);
    // The 1 lets one rename through before this failure: in the first sweep castle fails and zone
    // succeeds, in the second castle fails again.
    platform::testing::fail_next(Op::Rename, EACCES, 1);
    const json results = ok(command, {{by_names ? "choices" : "picks", items}, {"newPass", true}});
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(results[0]["ok"].get<bool>()) << results.dump();
    EXPECT_EQ(results[0]["filename"], "castle.pugc");
    EXPECT_TRUE(results[1]["ok"].get<bool>()) << results.dump();
    EXPECT_EQ(fields(id[0]), before);
    EXPECT_EQ(filename(id[0]), "castle.pugc");
    EXPECT_EQ(journal_maps(), std::vector<int64_t>{id[1]});
  }
}

TEST_F(ApplyChoices, AFailedCatalogWriteEndsTheWorkAndThePassStillEnds) {
  auto id = maps({"one.pugc", "two.pugc", "three.pugc", "four.pugc"});
  earlier_tidy_up(id[3]);
  // Lets the catalog refuse just the third name, after two have been written; its message
  // "refused" is looked for in the error.
  sql("CREATE TRIGGER refuse BEFORE UPDATE OF display_name ON maps WHEN NEW.id = " + n(id[2]) +
      " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  EXPECT_NE(refused("apply_cleanup_names",
                    {{"choices", json::array({choice(id[0], "Uno"), choice(id[1], "Dos"), choice(id[2], "Tres")})},
                     {"newPass", true}})
                .find("refused"),
            std::string::npos);
  // The names are written before the first file is renamed, so two maps have new names and old
  // files.
  EXPECT_EQ(fields(id[0]) + " " + fields(id[1]), "Uno|∅|∅|∅|∅|∅|∅|0 Dos|∅|∅|∅|∅|∅|∅|0");
  EXPECT_EQ(filename(id[0]), "one.pugc") << "not renamed";
  // Entries are recorded ahead of the writes, hence the third map has one although its name never
  // changed. That is what makes the undo below complete.
  EXPECT_EQ(journal_maps(), (std::vector<int64_t>{id[0], id[1], id[2]})) << "the new pass's entries replace the earlier run";
  EXPECT_EQ(setting("cleanup.pass_previous"), "∅");
  // An error must close the pass as well; a pending mark left behind would make the next apply
  // open another one.
  EXPECT_EQ(setting("cleanup.pending_pass"), "∅");
  // Needed before the undo, which covers the third map as well and counts it among the 3.
  sql("DROP TRIGGER refuse");
  EXPECT_EQ(undo()["restored"], 3) << "the undo takes back the written names";
  EXPECT_EQ(fields(id[0]), "one|∅|∅|∅|∅|∅|∅|0");
}

TEST_F(ApplyChoices, ArgumentsAreCheckedBeforeAnythingIsDone) {
  auto id = maps({"one.pugc"});
  const json good = choice(id[0], "Uno");
  struct Case {
    const char* command;
    json args;
    std::string error;
  };
  // One more than the largest 64-bit signed integer, 9223372036854775807, so it is a valid JSON
  // number that does not fit a map id.
  const std::string big = "9223372036854775808";
  // One case puts a good choice ahead of a bad one: the whole list has to be read before the first
  // choice is applied. A null category is refused, though null is fine for version and creator.
  const Case cases[] = {
      {"apply_cleanup_names", {{"choices", json::array({good})}}, "invalid args `newPass` for command `apply_cleanup_names`: command apply_cleanup_names missing required key newPass"},
      {"apply_cleanup_names", {{"choices", json::array({json{{"mapId", id[0]}}})}, {"newPass", true}},
       "invalid args `choices` for command `apply_cleanup_names`: missing field `displayName`"},
      {"apply_cleanup_names", {{"choices", json::array({good, json{{"mapId", "1"}, {"displayName", "x"}}})}, {"newPass", true}},
       "invalid args `choices` for command `apply_cleanup_names`: invalid type: string \"1\", expected i64"},
      {"apply_cleanup_names", {{"choices", json::array({json{{"mapId", json::parse(big)}, {"displayName", "x"}}})}, {"newPass", true}},
       "invalid args `choices` for command `apply_cleanup_names`: invalid value: integer `" + big + "`, expected i64"},
      {"apply_cleanup_names", {{"choices", json::array({json{{"mapId", 1}, {"displayName", "x"}, {"creator", 3}}})}, {"newPass", true}},
       "invalid args `choices` for command `apply_cleanup_names`: invalid type: integer `3`, expected a string"},
      {"preview_cleanup_names", {{"choices", json{{"mapId", 1}}}},
       "invalid args `choices` for command `preview_cleanup_names`: invalid type: map, expected a sequence"},
      {"apply_cleanup_categories", {{"picks", json::array({json{{"mapId", id[0]}, {"category", nullptr}}})}, {"newPass", true}},
       "invalid args `picks` for command `apply_cleanup_categories`: invalid type: null, expected a string"},
      {"apply_cleanup_categories", {{"picks", json::array({json{{"mapId", id[0]}, {"category", "TDM"}}})}, {"newPass", "yes"}},
       "invalid args `newPass` for command `apply_cleanup_categories`: invalid type: string \"yes\", expected a boolean"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.args.dump());
    EXPECT_EQ(refused(k.command, k.args), k.error);
  }
  EXPECT_EQ(fields(id[0]), "one|∅|∅|∅|∅|∅|∅|0");
  EXPECT_EQ(setting("cleanup.pending_pass") + setting("cleanup.last"), "∅∅");
  // Keys the record does not know are passed over.
  EXPECT_EQ(lines(names(json::array({json{{"mapId", id[0]}, {"displayName", "Uno"}, {"note", 1}}}))),
            n(id[0]) + " ok Uno.pugc");
}

// The game sees maps by categories: a new category moves a file into or out
// of the game's view when the folder was in line before, and none otherwise.
TEST_F(ApplyChoices, ACategorySelectionIsKeptInLineAroundThePicks) {
  auto id = maps({"castle.pugc", "zone.pugc", "arena.pugc"});
  test::ok(db().with([&](db::Conn& c) { return db::set_category(c, {id[1]}, db::CategoryChoice::set("TDM")); }));
  // With only TDM selected, zone stays in the game folder and the other two move to _Standby.
  ok("select_categories", {{"names", {"TDM"}}});
  // Standby flag and file name, such as "1 castle.pugc" for a file outside the game's view.
  auto where = [&](int64_t m) { return text("SELECT standby FROM maps WHERE id = " + n(m)) + " " + filename(m); };
  ASSERT_EQ(where(id[0]), "1 castle.pugc");
  ASSERT_TRUE(std::filesystem::exists(ugc / "_Standby" / "castle.pugc"));

  // castle enters the selection and zone leaves it, so each file is renamed and also moved, in
  // opposite directions.
  EXPECT_EQ(lines(categories(json::array({pick(id[0], "TDM"), pick(id[1], "RACE")}))),
            n(id[0]) + " ok TDM - castle.pugc; " + n(id[1]) + " ok RACE - zone.pugc");
  EXPECT_EQ(where(id[0]), "0 TDM - castle.pugc");
  EXPECT_TRUE(std::filesystem::exists(ugc / "TDM - castle.pugc"));
  EXPECT_EQ(where(id[1]), "1 RACE - zone.pugc");
  EXPECT_TRUE(std::filesystem::exists(ugc / "_Standby" / "RACE - zone.pugc"));

  // Out of line before: names change, no file enters or leaves the game.
  std::filesystem::rename(ugc / "_Standby" / "RACE - zone.pugc", ugc / "RACE - zone.pugc");
  // File and flag are changed together, so the catalog matches the disk; what no longer fits is
  // the selection, which a RACE map in the game contradicts.
  sql("UPDATE maps SET standby = 0 WHERE id = " + n(id[1]));
  const std::string log = test::log_during([&] {
    EXPECT_EQ(lines(categories(json::array({pick(id[2], "TDM")}), false)), n(id[2]) + " ok TDM - arena.pugc");
  });
  // The TDM pick would normally bring arena into the game. Because the state was already out of
  // line, the sync is skipped and the log says so.
  EXPECT_NE(log.find("Nicht angeglichen: der Stand passte schon vorher nicht zur Auswahl"), std::string::npos) << log;
  EXPECT_EQ(where(id[2]), "1 TDM - arena.pugc") << "renamed where it lay";
  EXPECT_EQ(where(id[1]), "0 RACE - zone.pugc");

  // A playlist selection: no check at all.
  const int64_t list = ok("create_playlist", {{"name", "Mine"}}).get<int64_t>();
  ok("add_to_playlist", {{"playlistId", list}, {"mapIds", {id[1]}}});
  ok("select_playlist", {{"selection", list}});
  ASSERT_EQ(where(id[0]), "1 TDM - castle.pugc");
  std::filesystem::rename(ugc / "_Standby" / "TDM - castle.pugc", ugc / "TDM - castle.pugc");  // out of line
  sql("UPDATE maps SET standby = 0 WHERE id = " + n(id[0]));
  const std::string quiet = test::log_during([&] { categories(json::array({pick(id[0], "FUN")}), false); });
  // The missing log line tells a skipped check from one that ran and found a mismatch, as in the
  // step before.
  EXPECT_EQ(quiet.find("angeglichen"), std::string::npos) << quiet;
  EXPECT_EQ(where(id[0]), "0 FUN - castle.pugc");
}

}  // namespace
}  // namespace vantrel::cleanup
