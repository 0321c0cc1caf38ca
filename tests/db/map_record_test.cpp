// The library query: record fields and their JSON order, the list order, and
// the derived values (category, file names, playlists, variants).
#include <gtest/gtest.h>

#include <random>

#include <nlohmann/json.hpp>

#include "core/language.hpp"
#include "db/db.hpp"
#include "db/map_record.hpp"
#include "db/map_rows.hpp"
#include "db/map_writes.hpp"
#include "db/naming_options.hpp"
#include "db/playlists.hpp"
#include "db/settings.hpp"
#include "db/variants.hpp"
#include "naming/signature.hpp"
#include "naming/variant_marker.hpp"
#include "platform/text.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::db {
namespace {

// Unwraps a Result or throws its error text, which GoogleTest reports as a failure of the running
// test. Unlike ASSERT_TRUE it can stand inside an expression and in helpers that return a value.
template <class T>
T ok(Result<T> r) {
  if (!r) throw std::runtime_error(r.error().debug());
  return std::move(r).value();
}
void ok(Status s) {
  if (!s) throw std::runtime_error(s.error().debug());
}

class Catalog : public ::testing::Test {
 protected:
  void SetUp() override { db = ok(Db::open(dir / "catalog.db")); }
  // Takes the lock at the first use and keeps it for the rest of the test, so the calls of one
  // test share a connection. A test must therefore not lock db a second time itself.
  Conn& c() {
    if (!guard) guard.emplace(ok(db->lock()));
    return guard->conn();
  }
  // A map with the given file name and name fields, through the writes.
  int64_t add(const std::string& file, std::optional<std::string> display = std::nullopt,
              std::optional<std::string> creator = std::nullopt, std::optional<std::string> version = std::nullopt) {
    return ok(upsert_map_by_filename(c(), file, display, std::nullopt, creator, version, std::nullopt));
  }
  // The other stats are fixed fillers; the tests only vary the hash.
  void hash(int64_t id, const std::string& h) { ok(set_file_stats(c(), id, FileStats{1, 1, h, std::nullopt})); }
  std::vector<MapRecord> maps() { return ok(load_maps(c())); }
  // value() throws for an id that has no map, so a wrong id fails the test here and not later on
  // an empty record.
  MapRecord map(int64_t id) { return ok(get_map(c(), id)).value(); }

  // The order matters on the way down: the guard is released first, then the database goes, then
  // the directory.
  test::TempDir dir;
  std::unique_ptr<Db> db;
  std::optional<Guard> guard;
};

TEST_F(Catalog, EmptyLibraryAndUnknownId) {
  EXPECT_EQ(maps_json(maps()), "[]");
  // An unknown id is a successful call with no record, not an error.
  EXPECT_FALSE(ok(get_map(c(), 42)).has_value());
}

TEST_F(Catalog, JsonHasEveryKeyInFieldOrder) {
  int64_t id = add("TDM - Sky Arena v1.2 - Bob.pugc", "Sky Arena", "Bob", "1.2");
  ok(add_tag(c(), {id}, "Night"));
  std::string text;
  append_map_json(text, map(id));
  // ordered_json keeps the keys as they stand in the text. The plain json type sorts them, and the
  // comparison with the field order would then mean nothing.
  auto j = nlohmann::ordered_json::parse(text);
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  // The order is part of what is checked, so a new record field has to be entered here at the
  // place where it is written.
  const std::vector<std::string> want = {
      "id", "filename", "displayName", "gameMode", "categorySource", "detectedCategory", "proposedFilename",
      "downloadHost", "creator", "version", "status", "thumbnailPath", "thumbnailFit", "notes", "rating", "tags",
      "fileHash", "fileSize", "showroomId", "lastSyncedAt", "sourceUrl", "summary", "description",
      "originalFilename", "stemFilename", "pubgFilename", "variantLabel", "variantFix", "variantOf",
      "variantBaseLabel", "variantOutdated", "variantCount", "variantSuggestion", "standby", "pubgPrefix",
      "favorite", "playlistIds", "trashedAt", "trashedFrom", "addedAt", "updatedAt"};
  EXPECT_EQ(keys, want);
  EXPECT_EQ(j["id"], id);
  // Nothing stored a category for this map: "TDM" is detected from the start of the file name,
  // hence the source "auto".
  EXPECT_EQ(j["gameMode"], "TDM");
  EXPECT_EQ(j["categorySource"], "auto");
  EXPECT_EQ(j["status"], "installed");
  EXPECT_EQ(j["tags"], nlohmann::json::array({"Night"}));
  EXPECT_TRUE(j["rating"].is_null());
  EXPECT_TRUE(j["variantSuggestion"].is_null());
  EXPECT_EQ(j["stemFilename"], "TDM - Sky Arena v1.2 - Bob.pugc");
}

// The texts the record only passes on share one buffer: each must come back
// under its own key, NULL as null, an empty text as "", after the record was
// moved by the sort.
TEST_F(Catalog, PassThroughTextsKeepTheirKeys) {
  // Added first but listed last, so the sort has to move the record under test from the second
  // place to the first.
  add("z.pugc", "Zulu");
  int64_t id = add("a.pugc", "Alpha");
  // The texts all differ, so two swapped keys would show. The empty notes and the NULL
  // last_synced_at sit in one row to keep "" and null apart.
  ok(c().run("UPDATE maps SET download_host = 'host', thumbnail_path = 'shots/1.png', notes = '', "
             "showroom_id = 'S-1', last_synced_at = NULL, source_url = 'https://x.test/m', summary = 'Kurz \"ä\"', "
             "description = 'Lang', original_filename = 'orig.pugc', trashed_at = '2026-01-02T03:04:05Z', "
             "added_at = '2026-01-01 00:00:00', updated_at = '2026-01-03 00:00:00' WHERE id = ?1",
             id));
  auto j = nlohmann::json::parse(maps_json(maps()))[0];
  ASSERT_EQ(j["id"], id);
  const std::vector<std::pair<const char*, nlohmann::json>> want = {
      {"downloadHost", "host"},        {"thumbnailPath", "shots/1.png"},
      {"notes", ""},                   {"showroomId", "S-1"},
      {"lastSyncedAt", nullptr},       {"sourceUrl", "https://x.test/m"},
      {"summary", "Kurz \"ä\""},       {"description", "Lang"},
      {"originalFilename", "orig.pugc"}, {"trashedAt", "2026-01-02T03:04:05Z"},
      {"addedAt", "2026-01-01 00:00:00"}, {"updatedAt", "2026-01-03 00:00:00"}};
  for (const auto& [key, value] : want) EXPECT_EQ(j[key], value) << key;
}

TEST_F(Catalog, ListOrderIsDisplayNameThenFileNameNocase) {
  add("b.pugc", "beta");
  add("a2.pugc", "Alpha");
  add("none.pugc");
  add("B-x.pugc", "Same");
  add("a-x.pugc", "Same");
  std::vector<std::string> files;
  for (const auto& m : maps()) files.push_back(m.filename);
  // The map without a display name comes first, as SQLite sorts NULL. The two called "Same" fall
  // back to the file name, where a-x precedes B-x only because case is ignored; by bytes 'B' would
  // come before 'a'.
  EXPECT_EQ(files, (std::vector<std::string>{"none.pugc", "a2.pugc", "b.pugc", "a-x.pugc", "B-x.pugc"}));
}

// The list is sorted in memory; SQLite's own NOCASE ordering is the oracle.
// The names cross the 16 bytes the sort keys hold, differ only in case or
// after a shared start, and hold bytes NOCASE does not fold.
TEST_F(Catalog, ListOrderEqualsSqliteNocaseOrder) {
  // "_" and "[" lie between the upper and lower case letters in ASCII, so they show which way case
  // is folded: NOCASE folds to lower case and puts "a_b" before "ab", while folding to upper case
  // would reverse them. "Sixteen chars ok" is exactly 16 bytes, "Sixteen chars oj~" differs from
  // it in the 16th, and the long names differ only after it.
  const std::vector<std::optional<std::string>> names = {
      std::nullopt, "", "a", "A", "ab", "a_b", "aB", "Ab_", "Z", "[x]", "ä", "Ä", "Äb", "0 zero", " lead",
      "Sixteen chars ok", "sixteen chars OK", "Sixteen chars ok!", "Sixteen chars oj~", "A very long display name 1",
      "a very long display name 2", "A VERY LONG DISPLAY NAME 10", "same", "Same", "SAME"};
  int n = 0;
  for (const auto& name : names) {
    for (const char* file : {"Map.pugc", "map B.pugc", "MAP b.pugc"}) {
      // The digit in front, n % 7, makes the order by file name differ from the order of
      // insertion, and the n at the end keeps the names apart. The 25 names give 75 maps.
      add(std::to_string(n % 7) + file + std::to_string(n), name);
      ++n;
    }
  }
  // A NUL inside a name ends NOCASE's comparison on that side: "A\0C" and
  // "A\0B" tie, and the file names decide.
  ok(c().exec("UPDATE maps SET display_name = CAST(X'410043' AS TEXT) WHERE id = 1;"
              "UPDATE maps SET display_name = CAST(X'410042' AS TEXT) WHERE id = 2;"
              "UPDATE maps SET filename = CAST(X'6100' AS TEXT) WHERE id = 3"));
  std::vector<int64_t> want;
  // The id as last key makes the expected order complete, so even maps that tie on both names have
  // one right place.
  ok(ok(c().prepare("SELECT id FROM maps ORDER BY display_name COLLATE NOCASE, filename COLLATE NOCASE, id"))
         .each([&](Stmt& s) { want.push_back(s.col_int(0)); }));
  std::vector<int64_t> got;
  for (const auto& m : maps()) got.push_back(m.id);
  EXPECT_EQ(got, want);
}

// Every text of a record goes through one escaper; a JSON library's own
// output is the oracle for well-formed text, with the bytes that need a look
// at each position of an eight-byte word.
TEST(MapJson, StringsAreEscapedAsJsonWritesThem) {
  // The length 7 is needed for the text with the NUL, since a string built from the bare literal
  // would end after "nul".
  std::vector<std::string> texts = {"", "plain", "Über – Straße 🙂", std::string("nul\0mid", 7), "\x7f del",
                                    "tab\there\nline\r\x01\x1f\b\f"};
  for (char special : {'"', '\\', '\n', '\x01', '\x1f'})
    for (std::size_t at = 0; at < 18; ++at) {
      std::string t(20, 'x');
      t[at] = special;
      texts.push_back(t);
      texts.push_back(t + "ü");
    }
  for (const auto& t : texts) {
    std::string out;
    append_json_string(out, t);
    // dump() leaves non-ASCII text as it is but throws on ill-formed UTF-8, so the broken texts
    // below need another oracle.
    EXPECT_EQ(out, nlohmann::json(t).dump()) << t;
  }
  // Ill-formed UTF-8 is replaced, wherever it stands, and the result parses.
  for (const std::string& bad : {std::string("abcdefgh\xff"), std::string("\xc3"), std::string("abcdefghijklm\xe2\x82"),
                                 std::string("ok \xc3\xa4 then \x80 ok")}) {
    std::string out;
    append_json_string(out, bad);
    auto parsed = nlohmann::json::parse(out);
    // Repairing the text first and then letting the library write it must give the same bytes. The
    // samples are an invalid byte, a lead byte alone, a three-byte character cut short at the end,
    // and a stray continuation byte after a valid "ä", which has to survive.
    EXPECT_EQ(out, nlohmann::json(text::to_valid_utf8(bad)).dump());
    // The three bytes are U+FFFD, the replacement character.
    EXPECT_NE(parsed.get<std::string>().find("\xef\xbf\xbd"), std::string::npos);
  }
}

// Each row sets up one map and checks three names derived from it. The stem name carries a usable
// version whatever the options say, the in-game name follows the options, and the proposed name is
// the in-game name with the placement prefix in front where one applies.
TEST_F(Catalog, FileNamesByStatusAndOptions) {
  struct Case {
    std::string file;
    std::optional<std::string> display, creator, version;
    std::string status;        // installed, archived, wishlist, trashed
    bool standby;
    std::optional<std::string> prefix;
    naming::NamingOptions options;
    std::string stem, pubg, proposed;
  };
  const naming::NamingOptions def;
  // The default leaves the version out, as x3 shows: the stem is "Arena v1.2.3 - Bob.pugc" but the
  // in-game name is "Arena - Bob.pugc". x4 is the same map data with the version switched on.
  naming::NamingOptions with_version = def;
  with_version.version = true;
  // With all options off only the name remains: x8 gives "Speedway.pugc" in the game, while its
  // stem still reads "RACE - Speedway - Bob.pugc".
  naming::NamingOptions bare{false, false, false};
  // A leading number is dropped only when a space follows it, so "07 Erangel Remake" loses it and
  // "07erangel" does not. A blank display name falls back to the file name, and the versions
  // "beta" and "1.2 beta" are left out even when versions are on. A prefix of "03 " returns in the
  // proposed name, except on standby, and a trashed map is proposed the name it already has.
  const std::vector<Case> cases = {
      {"x1.pugc", "07 Erangel Remake", "Bob", std::nullopt, "installed", false, std::nullopt, def,
       "Erangel Remake - Bob.pugc", "Erangel Remake - Bob.pugc", "Erangel Remake - Bob.pugc"},
      {"x2.pugc", "07erangel", std::nullopt, std::nullopt, "installed", false, std::nullopt, def, "07erangel.pugc",
       "07erangel.pugc", "07erangel.pugc"},
      {"keep me.pugc", "   ", std::nullopt, std::nullopt, "installed", false, std::nullopt, def, "keep me.pugc",
       "keep me.pugc", "keep me.pugc"},
      {"x3.pugc", "Arena", "Bob", "1.2.3", "installed", false, std::nullopt, def, "Arena v1.2.3 - Bob.pugc",
       "Arena - Bob.pugc", "Arena - Bob.pugc"},
      {"x4.pugc", "Arena2", "Bob", "1.2.3", "installed", false, std::nullopt, with_version,
       "Arena2 v1.2.3 - Bob.pugc", "Arena2 v1.2.3 - Bob.pugc", "Arena2 v1.2.3 - Bob.pugc"},
      {"x5.pugc", "Arena3", std::nullopt, "beta", "installed", false, std::nullopt, with_version, "Arena3.pugc",
       "Arena3.pugc", "Arena3.pugc"},
      {"x6.pugc", "Arena4", std::nullopt, "1.2 beta", "installed", false, std::nullopt, with_version,
       "Arena4.pugc", "Arena4.pugc", "Arena4.pugc"},
      {"RACE - x7.pugc", "Race - Speedway", "Bob", std::nullopt, "installed", false, std::nullopt, def,
       "Race - Speedway - Bob.pugc", "Race - Speedway - Bob.pugc", "Race - Speedway - Bob.pugc"},
      {"RACE - x8.pugc", "Speedway", "Bob", std::nullopt, "installed", false, std::nullopt, bare,
       "RACE - Speedway - Bob.pugc", "Speedway.pugc", "Speedway.pugc"},
      {"03 Sky.pugc", "Sky", "Al", "2", "installed", false, "03 ", def, "Sky v2 - Al.pugc", "Sky - Al.pugc",
       "03 Sky - Al.pugc"},
      {"03 Sky2.pugc", "Sky2", "Al", std::nullopt, "installed", true, "03 ", def, "Sky2 - Al.pugc",
       "Sky2 - Al.pugc", "Sky2 - Al.pugc"},
      {"Other [Night].pugc", "Moon", "Al", std::nullopt, "archived", false, std::nullopt, def,
       "Moon [Night] - Al.pugc", "Moon [Night] - Al.pugc", "Moon [Night] - Al.pugc"},
      {"trash me.pugc", "Gone", "Al", "3", "trashed", false, std::nullopt, def, "Gone v3 - Al.pugc",
       "Gone - Al.pugc", "trash me.pugc"},
      {"04 Wish.pugc", "Wish", std::nullopt, std::nullopt, "wishlist", false, "04 ", def, "Wish.pugc", "Wish.pugc",
       "04 Wish.pugc"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.file);
    // The catalog is emptied for each row, since another map with the same in-game name could
    // change the expected names.
    ok(c().exec("DELETE FROM maps"));
    // The options are stored in the catalog and would otherwise carry over from the row before.
    ok(set_naming_options(c(), k.options));
    int64_t id = add(k.file, std::nullopt, k.creator, k.version);
    // Written straight to the column, so that a name such as the three blanks reaches the record
    // without passing through the upsert.
    ok(c().run("UPDATE maps SET display_name = ?1 WHERE id = ?2", k.display, id));
    if (k.status == "archived") ok(restore_map_row(c(), id, k.file, true));
    if (k.status == "trashed") ok(mark_trashed(c(), id, k.file, false, "2026-01-01T00:00:00Z"));
    if (k.status == "wishlist") ok(set_map_status(c(), id, "wishlist"));
    // Placement comes last, after the status is set, and gets the same file name, so it only
    // changes standby and the prefix.
    if (k.prefix || k.standby) ok(set_placement(c(), id, k.file, k.standby, k.prefix));
    MapRecord m = map(id);
    EXPECT_EQ(m.stem_filename, k.stem);
    EXPECT_EQ(m.pubg_filename, k.pubg);
    EXPECT_EQ(m.proposed_filename, k.proposed);
  }
}

// The row claims the prefix "05 ", but the file name does not start with it. Cutting off three
// characters regardless would leave "amed.pugc"; the whole name must be kept, and the proposal
// puts the prefix in front of it.
TEST_F(Catalog, PrefixThatTheFileNameLacksUsesTheWholeName) {
  int64_t id = add("renamed.pugc");
  ok(set_placement(c(), id, "renamed.pugc", false, std::string("05 ")));
  MapRecord m = map(id);
  EXPECT_EQ(m.filename_without_prefix(), "renamed.pugc");
  EXPECT_EQ(m.proposed_filename, "05 renamed.pugc");
}

TEST_F(Catalog, CategoryAndItsSource) {
  // Auto: detected from the file name, stored game_mode ignored.
  int64_t a = add("TDM - Arena.pugc");
  ok(c().run("UPDATE maps SET game_mode = 'RACE' WHERE id = ?1", a));
  // Manual none: no category, the guess still shown.
  int64_t b = add("ZOMBIE - City.pugc");
  ok(set_category(c(), {b}, CategoryChoice::none()));
  // Manual set, resolved to the stored spelling.
  int64_t d = add("Plain.pugc");
  ok(set_category(c(), {d}, CategoryChoice::set(" race ")));
  // Hint fallback: the file name names nothing, the stored hint does.
  int64_t e = add("Sky Fortress.pugc");
  ok(set_category_hint_value(c(), e, std::string("BR")));
  // Keywords of the file name.
  int64_t f = add("Sky Zombie Survival.pugc");

  // mode is the category in force and detected the automatic guess. They part when the choice is
  // manual: b has no category although "ZOMBIE" is detected, and d has "RACE" although its file
  // name gives no hint.
  struct Want {
    int64_t id;
    std::optional<std::string> mode;
    std::string source;
    std::optional<std::string> detected;
  };
  for (const Want& w : {Want{a, "TDM", "auto", "TDM"}, Want{b, std::nullopt, "manual", "ZOMBIE"},
                        Want{d, "RACE", "manual", std::nullopt}, Want{e, "BR", "auto", "BR"},
                        Want{f, "ZOMBIE", "auto", "ZOMBIE"}}) {
    SCOPED_TRACE(w.id);
    MapRecord m = map(w.id);
    EXPECT_EQ(m.game_mode, w.mode);
    EXPECT_EQ(m.category_source, w.source);
    EXPECT_EQ(m.detected_category, w.detected);
  }
  // A category that is not known is refused as an error and not stored as given.
  EXPECT_FALSE(set_category(c(), {a}, CategoryChoice::set("nope")));
}

// Builds the chain cc, b, a, in which each map is a variant of the next. The category of a variant
// comes from the row of its direct base, so b takes "RACE" from a in place of the "TDM" in its own
// file name.
TEST_F(Catalog, VariantsTakeTheirBaseCategoryOneLevel) {
  int64_t a = add("Arena.pugc", "Arena");
  ok(set_category(c(), {a}, CategoryChoice::set("RACE")));
  int64_t b = add("TDM - Arena Fix.pugc");
  // The link is written directly to the row, so the test fixes the chain itself and does not
  // depend on how set_map_variant treats a base that is a variant.
  ok(c().run("UPDATE maps SET variant_of = ?1, variant_label = 'Fix' WHERE id = ?2", a, b));
  int64_t cc = add("ZOMBIE - Arena Edit.pugc");
  ok(c().run("UPDATE maps SET variant_of = ?1, variant_label = 'Edit' WHERE id = ?2", b, cc));
  EXPECT_EQ(map(b).game_mode, "RACE");
  EXPECT_EQ(map(b).detected_category, "RACE");
  EXPECT_EQ(map(cc).game_mode, "TDM");  // B's own row, not what B inherits
  EXPECT_EQ(map(a).variant_count, 1u);
  // A trashed variant does not count; one whose base is trashed does.
  ok(mark_trashed(c(), b, "TDM - Arena Fix.pugc", false, "t"));
  EXPECT_EQ(map(a).variant_count, 0u);
  EXPECT_EQ(map(b).variant_count, 1u);
}

// Linking a variant records the version label its base has at that moment, and the variant is
// outdated once the base's current label differs. The first link finds no current version and
// records none, so there is nothing to be behind.
TEST_F(Catalog, VariantOutdatedFollowsTheBaseVersion) {
  int64_t a = add("Base.pugc", "Base");
  int64_t v = add("Base Fix.pugc");
  ok(set_map_variant(c(), v, {"Fix", true, a}));
  EXPECT_FALSE(map(v).variant_outdated);  // no current version of the base
  ok(c().run("INSERT INTO map_versions (map_id, file_hash, version_label, label_source, is_current) "
             "VALUES (?1, 'h1', '1.0', 'manual', 1)",
             a));
  // Unlinked and linked again, so that the label is taken anew now that the base has the current
  // version "1.0".
  ok(set_map_variant(c(), v, {"Fix", true, std::nullopt}));
  ok(set_map_variant(c(), v, {"Fix", true, a}));
  EXPECT_FALSE(map(v).variant_outdated);
  EXPECT_EQ(map(v).variant_base_label, "1.0");
  // The old version gives up is_current before the new row claims it, since a map may have only
  // one current version. The variant still holds "1.0" while its base is at "2.0".
  ok(c().exec("UPDATE map_versions SET is_current = 0; INSERT INTO map_versions (map_id, file_hash, version_label, "
              "label_source, is_current) SELECT map_id, 'h2', '2.0', 'manual', 1 FROM map_versions LIMIT 1"));
  EXPECT_TRUE(map(v).variant_outdated);
}

// Walks through the tie-breaks in order: equal hashes are required before any of several
// candidates is named, then an installed map beats an archived one, then the more complete record
// wins, then the lower id.
TEST_F(Catalog, VariantSuggestionRanks) {
  // Two candidates with the same words and hash: installed wins.
  int64_t a1 = add("Sky Arena - Bob.pugc", "Sky Arena", "Bob");
  // The file name has to differ, but display name and creator are the same, so both maps are
  // equally good bases by their words.
  int64_t a2 = add("Sky Arena (2) - Bob.pugc", "Sky Arena", "Bob");
  hash(a1, "same");
  hash(a2, "same");
  ok(restore_map_row(c(), a1, "Sky Arena - Bob.pugc", true));  // archived
  int64_t fix = add("Sky Arena Fixed - Bob.pugc", "Sky Arena Fixed", "Bob");
  auto s = map(fix).variant_suggestion;
  ASSERT_TRUE(s);
  EXPECT_EQ(s->of, a2);
  EXPECT_EQ(s->label, "Fix");
  EXPECT_TRUE(s->fix);
  // Both installed: the richer one; equal: the lower id.
  ok(restore_map_row(c(), a1, "Sky Arena - Bob.pugc", false));
  // The two are now equal in status and completeness, so the lower id decides. One tag on a2 is
  // enough to make it the richer record.
  EXPECT_EQ(map(fix).variant_suggestion->of, a1);
  ok(add_tag(c(), {a2}, "x"));
  EXPECT_EQ(map(fix).variant_suggestion->of, a2);
  // Different hashes: label and fix, no base.
  hash(a1, "other");
  s = map(fix).variant_suggestion;
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->of);
  EXPECT_EQ(s->label, "Fix");
  // Dismissed: no suggestion of its own; a dismissed map still serves as a base.
  ok(dismiss_variant_hint(c(), fix));
  EXPECT_FALSE(map(fix).variant_suggestion);
  int64_t night = add("Moon [Night] - Al.pugc", "Moon", "Al");  // a marker of its own (the tag)
  ok(dismiss_variant_hint(c(), night));
  int64_t remix = add("Moon Night Remix - Al.pugc", "Moon Night Remix", "Al");
  EXPECT_FALSE(map(night).variant_suggestion);
  // Having a marker would normally rule night out as a base. The dismissal says the marker is just
  // part of its name, which makes it a candidate for others.
  EXPECT_EQ(map(remix).variant_suggestion->of, night);
  EXPECT_EQ(map(remix).variant_suggestion->label, "Remix");
}

TEST_F(Catalog, PlaylistsFavouritesAndSelection) {
  int64_t m = add("m.pugc");
  int64_t fav = ok(c().query_int("SELECT id FROM playlists WHERE is_favorites = 1"));
  int64_t top = ok(create_playlist(c(), "Top"));
  ok(add_to_playlist(c(), top, {m}));
  ok(set_map_favorite(c(), m, true));
  MapRecord r = map(m);
  EXPECT_TRUE(r.favorite);
  // The order follows the playlists' positions and not the order in which the map was added to
  // them.
  EXPECT_EQ(r.playlist_ids, (std::vector<int64_t>{fav, top}));  // favourites at position 0 first

  EXPECT_EQ(ok(pubg_selection(c())).kind, PubgSelection::Kind::All);
  // An empty list of categories means no choice, so it selects everything, not nothing.
  ok(set_setting(c(), kPubgCategories, std::string_view("[]")));
  EXPECT_EQ(ok(pubg_selection(c())).kind, PubgSelection::Kind::All);
  int64_t second = ok(create_playlist(c(), "Second"));
  // Two playlists are active at once here, and the selection has to settle on one: the first.
  ok(c().run("UPDATE playlists SET active = 1 WHERE id IN (?1, ?2)", top, second));
  auto sel = ok(pubg_selection(c()));
  EXPECT_EQ(sel.kind, PubgSelection::Kind::Playlist);
  EXPECT_EQ(sel.playlist_id, top);
  ok(set_pubg_categories(c(), {"RACE"}));
  sel = ok(pubg_selection(c()));
  // Choosing categories takes effect although playlists were active just before.
  EXPECT_EQ(sel.kind, PubgSelection::Kind::Categories);
  EXPECT_EQ(sel.categories, (std::vector<std::string>{"RACE"}));
}

// Values that can be read but make no sense turn into "nothing": tags that are not JSON, an
// unknown origin of a trashed map, an unknown fit. One odd row then does not cost the user the
// list.
TEST_F(Catalog, ToleratedBadDataAndFailingRows) {
  int64_t id = add("bad.pugc");
  ok(c().run("UPDATE maps SET tags = 'not json', trashed_from = 'elsewhere' WHERE id = ?1", id));
  ok(c().run("INSERT INTO screenshots (map_id, path, fit) VALUES (?1, 'p.png', 'stretch')", id));
  ok(c().run("UPDATE maps SET thumbnail_path = 'p.png' WHERE id = ?1", id));
  MapRecord m = map(id);
  EXPECT_TRUE(m.tags.empty());
  EXPECT_FALSE(m.trashed_from);
  EXPECT_FALSE(m.thumbnail_fit);
  ok(c().run("UPDATE screenshots SET fit = 'whole'"));
  EXPECT_EQ(map(id).thumbnail_fit, "whole");
  // A NULL where a value must be is a Db error for the whole list.
  ok(c().exec("PRAGMA ignore_check_constraints = ON"));
  // The check constraint has to be off for such a rating to be stored. It is not cut down to fit
  // or skipped with its row: load_maps fails as a whole.
  ok(c().run("UPDATE maps SET rating = 9999999999 WHERE id = ?1", id));
  auto r = load_maps(c());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ErrorKind::Db);
}

// The indexed suggestion gives exactly what comparing every map with every
// candidate gives.
TEST_F(Catalog, IndexedSuggestionsEqualThePairwiseRule) {
  // The draws below use the raw generator with %, one to a statement. The standard fixes the
  // output of mt19937 but not that of its distributions, so the seed gives the same catalog on
  // each platform.
  std::mt19937 rng(7);
  const std::vector<std::string> words = {"sky", "arena", "moon", "base", "river"};
  const std::vector<std::string> creators = {"Bob", "Al", "Bob Al", ""};
  // The empty mark stands twice, so about two maps in five have no marker and can serve as bases.
  const std::vector<std::string> marks = {"", "", " Fix", " Remix", " [Night]"};
  for (int i = 0; i < 120; ++i) {
    std::string name = words[rng() % words.size()];
    if (rng() % 2) name += " " + words[rng() % words.size()];
    name += marks[rng() % marks.size()];
    std::string cr = creators[rng() % creators.size()];
    std::string file = name + (cr.empty() ? "" : " - " + cr) + " (" + std::to_string(i) + ").pugc";
    int64_t id = add(file, name, cr.empty() ? std::nullopt : std::optional<std::string>(cr));
    // A third of the maps stay without a hash and the rest share two, so groups of matches with
    // equal, different and absent hashes can all turn up.
    if (rng() % 3) hash(id, "h" + std::to_string(rng() % 2));
    if (rng() % 5 == 0) ok(dismiss_variant_hint(c(), id));
    if (rng() % 7 == 0) ok(restore_map_row(c(), id, file, true));
  }
  auto list = maps();
  std::unordered_set<int64_t> dismissed;
  // VT_TRY returns from the function around it on an error, which needs a function that returns a
  // Result. The test body returns void, so the query runs in a lambda called on the spot.
  for (int64_t id : ok([&]() -> Result<std::vector<int64_t>> {
         std::vector<int64_t> v;
         VT_TRY_ASSIGN(Stmt st, c().prepare("SELECT id FROM maps WHERE variant_hint_dismissed = 1"));
         VT_TRY(st.each([&](Stmt& s) { v.push_back(s.col_int(0)); }));
         return v;
       }()))
    dismissed.insert(id);
  // Candidates as the rule defines them.
  struct Cand {
    // Points into list, which must stay unchanged while the candidates are in use.
    const MapRecord* m;
    naming::NameSignature sig;
    int score;
  };
  std::vector<Cand> cands;
  for (const auto& m : list) {
    auto mk = naming::variant_marker(m.stem_filename);
    // A map that already is a variant, or lies in the trash, is no base for others.
    if (m.variant_label || m.status == MapStatus::Trashed) continue;
    // A marker normally means the map is itself an edit of something; a dismissed hint lifts that.
    if (mk && !dismissed.count(m.id)) continue;
    naming::ScoreFields f;
    f.id = m.id;
    f.installed = m.status == MapStatus::Installed;
    f.creator = m.creator;
    f.tag_count = m.tags.size();
    f.playlist_count = m.playlist_ids.size();
    f.variant_count = m.variant_count;
    cands.push_back({&m, naming::name_signature(m.stem_filename), naming::completeness_score(f).score});
  }
  int with_base = 0;
  for (const auto& m : list) {
    auto mk = naming::variant_marker(m.stem_filename);
    // No marker, a label already given or a dismissed hint each mean no suggestion. Status is not
    // asked, so a trashed map still gets one although it is no candidate for others.
    if (!mk || m.variant_label || dismissed.count(m.id)) {
      EXPECT_FALSE(m.variant_suggestion) << m.filename;
      continue;
    }
    naming::NameSignature key{mk->base_words, mk->side_words};
    std::vector<const Cand*> matches;
    for (const auto& cd : cands) {
      if (cd.m->id == m.id || key.base_words.empty()) continue;
      // A marker without side words, for instance when no creator is named, compares the base
      // words alone and lets candidates with any creator match. With side words both sets take
      // part.
      bool fit = key.side_words.empty() ? naming::sets_equal(key.base_words, cd.sig.base_words)
                                        : naming::same_map_words(key, cd.sig);
      if (fit) matches.push_back(&cd);
    }
    std::optional<int64_t> of;
    // A single match is taken whatever its hash. With several, a base is named only if all of them
    // have a hash and it is the same one, since then it makes no difference to the content which
    // is chosen.
    if (matches.size() == 1) of = matches[0]->m->id;
    if (matches.size() > 1) {
      bool same = true;
      for (auto* x : matches)
        if (!x->m->file_hash || *x->m->file_hash != *matches[0]->m->file_hash) same = false;
      if (same) {
        const Cand* best = matches[0];
        for (auto* x : matches) {
          bool xi = x->m->status == MapStatus::Installed, bi = best->m->status == MapStatus::Installed;
          // Status is compared first, then the score, then the id, each step only when the one
          // before is equal. For the first element, which is best itself, all are equal and
          // nothing changes.
          if (xi != bi ? xi : (x->score != best->score ? x->score > best->score : x->m->id < best->m->id)) best = x;
        }
        of = best->m->id;
      }
    }
    // A suggestion is due even when no base was settled on; it then has only its label.
    ASSERT_TRUE(m.variant_suggestion) << m.filename;
    EXPECT_EQ(m.variant_suggestion->of, of) << m.filename;
    EXPECT_EQ(m.variant_suggestion->label, mk->label);
    if (of) ++with_base;
  }
  // Keeps the test from passing on a catalog where hardly any map finds a base and the comparison
  // proves little.
  EXPECT_GT(with_base, 5);
}

// The record of one map is its entry in the listing byte for byte, over a
// catalog where maps depend on one another: shared in-game names, variants
// and their bases, suggestions, playlists, archived version names.
TEST_F(Catalog, OneMapEqualsItsListingEntry) {
  std::mt19937 rng(11);
  const std::vector<std::string> words = {"Sky", "Arena", "Moon", "Base"};
  const std::vector<std::string> creators = {"Bob", "Al", ""};
  const std::vector<std::string> marks = {"", "", " Fix", " [Night]"};
  const std::vector<std::string> modes = {"", "TDM - ", "RACE - "};
  const int n = 150;
  for (int i = 1; i <= n; ++i) {
    std::string name = words[rng() % words.size()] + marks[rng() % marks.size()];
    std::string cr = creators[rng() % creators.size()];
    std::string prefix = rng() % 6 == 0 ? "0" + std::to_string(rng() % 10) + " " : "";
    std::string file = prefix + modes[rng() % modes.size()] + name + " (" + std::to_string(i) + ").pugc";
    auto opt = [](const std::string& s) { return s.empty() ? std::nullopt : std::optional<std::string>(s); };
    int64_t id = add(file, rng() % 5 ? opt(name) : std::nullopt, opt(cr), rng() % 2 ? opt("1.0") : std::nullopt);
    // Later statements address maps by number, as map 3 or as 1 to n, so the ids have to run with
    // i.
    ASSERT_EQ(id, i);
    if (!prefix.empty()) ok(c().run("UPDATE maps SET pubg_prefix = ?1 WHERE id = ?2", prefix, id));
    if (rng() % 3) hash(id, "h" + std::to_string(rng() % 3));
    if (rng() % 6 == 0) ok(dismiss_variant_hint(c(), id));
    if (rng() % 8 == 0) ok(c().run("UPDATE maps SET status = 'trashed' WHERE id = ?1", id));
    if (rng() % 9 == 0) ok(c().run("UPDATE maps SET status = 'archived' WHERE id = ?1", id));
    if (rng() % 7 == 0) ok(c().run("UPDATE maps SET standby = 1 WHERE id = ?1", id));
    // The base is drawn from the maps before this one, for i = 11 from 1 to 10, so a map is never
    // its own base and no loop can arise.
    if (i > 10 && rng() % 6 == 0)
      ok(c().run("UPDATE maps SET variant_of = ?1, variant_label = 'Night' WHERE id = ?2",
                 static_cast<int64_t>(1 + rng() % (i - 1)), id));
    if (rng() % 10 == 0) ok(c().run("UPDATE maps SET category_source = 'manual', game_mode = 'RACE' WHERE id = ?1", id));
  }
  ok(c().run("UPDATE map_versions SET stored_filename = 'moon - al.pugc' WHERE map_id = 3"));
  for (int p = 0; p < 3; ++p) {
    // The positions run 3, 2, 1 against rising ids, so playlists wrongly ordered by id would be
    // noticed.
    ok(c().run("INSERT INTO playlists (name, position) VALUES (?1, ?2)", "List " + std::to_string(p), 3 - p));
    // Read at once, since the inserts that follow change the last row id.
    const int64_t pid = c().last_insert_rowid();
    // Forty draws from 150 maps can repeat one. OR IGNORE drops the second entry of the same map
    // in a playlist.
    for (int k = 0; k < 40; ++k)
      ok(c().run("INSERT OR IGNORE INTO playlist_maps (playlist_id, map_id, position) VALUES (?1, ?2, ?3)", pid,
                 static_cast<int64_t>(1 + rng() % n), static_cast<int64_t>(rng() % 50)));
  }
  ok(c().run("INSERT OR IGNORE INTO playlist_maps (playlist_id, map_id, position) "
             "SELECT p.id, m.id, m.id FROM playlists p, maps m WHERE p.is_favorites = 1 AND m.id % 4 = 0"));

  const auto list = maps();
  ASSERT_EQ(list.size(), static_cast<std::size_t>(n));
  int suggested = 0, numbered = 0;
  for (const MapRecord& m : list) {
    std::string entry, one;
    append_map_json(entry, m);
    // The one side comes from loading the whole list, the other from asking for this map alone;
    // equal JSON means both ways agree on each field that is written.
    append_map_json(one, map(m.id));
    EXPECT_EQ(one, entry) << m.id;
    suggested += m.variant_suggestion.has_value();
    // " #" marks an in-game name that was numbered because several maps would share it.
    numbered += m.pubg_filename.find(" #") != std::string::npos;
  }
  // The catalog exercises what makes one map depend on the others.
  EXPECT_GT(suggested, 3);
  // Without enough suggestions and numbered names the two ways would agree even if the single
  // lookup ignored all other maps.
  EXPECT_GT(numbered, 3);
}

// The record of one map read from its own rows is the listed record, but
// for what needs the whole library: the in-game name, the name proposed
// from it and the variant suggestion.
TEST_F(Catalog, OneMapReadIsItsListedRecordWithoutTheLibraryWideNames) {
  const int64_t base = add("TDM - Castle - Ann.pugc", "Castle", "Ann");
  const int64_t night = add("Castle [Night].pugc");
  const int64_t fix = add("Castle Fix.pugc", "Castle Fix");
  const int64_t gone = add("Castle [Old].pugc");
  const int64_t manual = add("Race Track v2.pugc", "Race Track", std::nullopt, "2");
  const int64_t plain = add("Zone.pugc");
  // Gives two maps the name "Castle Fix", so the listed in-game name depends on another map, which
  // a read of one map's own rows cannot know.
  add("Castle Fix - Bo.pugc", "Castle Fix");  // a second map of an in-game name
  ok(set_map_variant(c(), night, {"Night", false, base}));
  ok(set_map_variant(c(), fix, {"Fix", true, base}));
  ok(set_map_variant(c(), gone, {"Old", false, base}));
  // Trashed after it was linked, so the link to the base remains and only the count has to leave
  // it out.
  ok(c().run("UPDATE maps SET status = 'trashed' WHERE id = ?1", gone));
  ok(set_category(c(), {manual}, CategoryChoice::set("RACE")));
  ok(set_category(c(), {fix}, CategoryChoice::none()));
  ok(add_tag(c(), {manual, base}, "Fun"));
  ok(c().run("UPDATE maps SET standby = 1, rating = 4, notes = 'n', pubg_prefix = '01_' WHERE id = ?1", plain));
  const int64_t top = ok(create_playlist(c(), "Top"));
  ok(add_to_playlist(c(), top, {night, base}));
  ok(set_map_favorite(c(), night, true));
  hash(base, std::string(64, 'a'));

  // Takes its record by value, so the clearing works on a copy. What is left is compared as JSON,
  // and a new field is thereby covered without a change here, unless it too needs the whole
  // library.
  auto library_wide_cleared = [](MapRecord m) {
    m.pubg_filename.clear();
    m.proposed_filename.clear();
    m.variant_suggestion.reset();
    std::string text;
    append_map_json(text, m);
    return text;
  };
  for (const MapRecord& listed : maps()) {
    auto one = ok(read_map_record(c(), listed.id));
    ASSERT_TRUE(one) << listed.filename;
    // Checked before the clearing hides it: the field must come back empty, not filled with a name
    // that ignores the other maps.
    EXPECT_TRUE(one->pubg_filename.empty());
    EXPECT_EQ(library_wide_cleared(*one), library_wide_cleared(listed)) << listed.filename;
  }
  EXPECT_EQ(map(base).variant_count, 2u) << "the trashed variant does not count";
  // "Castle [Night].pugc" names no category, so "TDM" can only come from the base.
  EXPECT_EQ(map(night).game_mode, "TDM") << "the fixture has a variant that takes its base's category";
  EXPECT_FALSE(ok(read_map_record(c(), 999)).has_value());
}

TEST_F(Catalog, TheVariantsOfAMapComeInListOrder) {
  const int64_t base = add("Castle.pugc", "Castle");
  // Listed order is B [Y], C [W], z [V], a [Z], b [X]: first the two without a display name, by
  // file name, then "alpha", then "Beta" and "beta", which tie without case and fall back to the
  // file name. Insertion order is different, so returning rows by id would fail.
  const std::vector<std::pair<std::string, std::optional<std::string>>> variants = {
      {"b [X].pugc", "beta"}, {"B [Y].pugc", std::nullopt}, {"a [Z].pugc", "Beta"}, {"C [W].pugc", std::nullopt},
      {"z [V].pugc", "alpha"}};
  for (const auto& [file, display] : variants) {
    const int64_t v = add(file, display);
    ok(c().run("UPDATE maps SET variant_of = ?1, variant_label = 'x' WHERE id = ?2", base, v));
  }
  add("Other [Q].pugc", "aaa");  // no variant of it
  std::vector<int64_t> want;
  for (const MapRecord& m : maps())
    if (m.variant_of == base) want.push_back(m.id);
  // The expected ids are filtered from the full list, so the query has to follow any change to the
  // list order.
  EXPECT_EQ(ok(variant_ids_of(c(), base)), want);
  // An unknown base has no variants; that is an empty result and not an error.
  EXPECT_TRUE(ok(variant_ids_of(c(), 999)).empty());
  // Through the index the migrations give every catalog, not over the table.
  EXPECT_EQ(ok(c().query_text("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'maps' AND "
                              "sql LIKE '%(variant_of)%'")),
            "idx_maps_variant_of");
}

}  // namespace
}  // namespace vantrel::db
