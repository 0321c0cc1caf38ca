// The manifest: marker and version first, then the mapping onto the
// records, then the check and its repairs with their warnings in order.
#include <gtest/gtest.h>

#include "collections/collection_read.hpp"
#include "collections/collection_fixture.hpp"
#include "core/language.hpp"

namespace vantrel {
namespace {

using json = nlohmann::ordered_json;
using collection_read::parse_manifest;

// The expected texts are German, so tests that compare with them need the language set to German
// first.
const std::string kNot = "Das ist keine Vantrel-Sammlung, oder die Datei ist beschädigt.";
const std::string kTooLarge = "Die Sammlung ist zu groß, Vantrel öffnet sie nicht.";
const std::string kNewer = "Diese Sammlung stammt aus einem neueren Vantrel. Bitte aktualisiere Vantrel.";

// Runs the mapping only, without the check that follows it in the reader. "(mapped)" therefore
// says nothing about whether ids, keys or texts would pass.
std::string outcome(std::string_view text) {
  auto r = parse_manifest(text);
  return r ? std::string("(mapped)") : r.error().text();
}

// The base manifest with one change made by `edit`.
template <class F>
std::string edited(F edit) {
  json m = test::base_manifest();
  edit(m);
  return m.dump();
}

// The language is global and other tests may have switched it, so it is set before each test.
class Manifest : public ::testing::Test {
 protected:
  void SetUp() override { set_lang(Lang::De); }
};

// A whole number above 1 gives the message about a newer version even if the rest is broken or too
// long. Otherwise a collection in a later format would be called damaged or too large. Versions
// that are not whole numbers of at least 1, such as "1", 1.0, 0 or -1, give the general refusal.
TEST_F(Manifest, MarkerAndVersionDecideBeforeEverythingElse) {
  const std::string maps2001 = "[" + std::string(2000 * 3, ' ') + "]";
  const struct {
    const char* what;
    std::string text;
    std::string result;
  } cases[] = {
      {"version 1", edited([](json&) {}), "(mapped)"},
      {"version 2, the rest broken", R"({"format":"vantrel-collection","formatVersion":2,"maps":7})", kNewer},
      {"version 2 and 2001 maps", edited([](json& m) {
         // With version 1 these 2001 maps would be too large, and the empty objects in them would
         // not map either.
         m["formatVersion"] = 2;
         m["maps"] = json::array();
         for (int i = 0; i < 2001; ++i) m["maps"].push_back(json::object());
       }),
       kNewer},
      {"version 2^40", edited([](json& m) { m["formatVersion"] = uint64_t{1} << 40; }), kNewer},
      {"version \"1\"", edited([](json& m) { m["formatVersion"] = "1"; }), kNot},
      {"version 0", edited([](json& m) { m["formatVersion"] = 0; }), kNot},
      {"version -1", edited([](json& m) { m["formatVersion"] = -1; }), kNot},
      {"version 1.0", R"({"format":"vantrel-collection","formatVersion":1.0})", kNot},
      {"version 1e0", R"({"format":"vantrel-collection","formatVersion":1e0})", kNot},
      {"version missing", edited([](json& m) { m.erase("formatVersion"); }), kNot},
      {"version as a list", edited([](json& m) { m["formatVersion"] = json::array({1}); }), kNot},
      {"marker in capitals", edited([](json& m) { m["format"] = "Vantrel-Collection"; }), kNot},
      {"marker missing", edited([](json& m) { m.erase("format"); }), kNot},
      {"a list at the top", "[1]", kNot},
      {"not JSON", "{\"format\":", kNot},
      {"not UTF-8", std::string("{\"format\":\"vantrel-collection\",\"formatVersion\":1,\"title\":\"\xff\"}"), kNot},
      {"nested 65 deep", edited([](json& m) {
         json deep = json::array();
         // The innermost list is one level, 63 turns add 63 more, and the manifest's own object
         // makes 65. The depth counts even inside a member the format doesn't know.
         for (int i = 0; i < 63; ++i) deep = json::array({deep});
         m["extra"] = deep;
       }),
       kNot},
      {"nested 64 deep", edited([](json& m) {
         json deep = json::array();
         // 1 + 62 + 1 = 64 levels, the deepest nesting still accepted.
         for (int i = 0; i < 62; ++i) deep = json::array({deep});
         m["extra"] = deep;
       }),
       "(mapped)"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.text), c.result) << c.what;
}

// Each limit is tried at its exact value and one above. The mapping itself refuses a list that is
// too long, before any check of its elements.
TEST_F(Manifest, ListLengthsAtTheirLimits) {
  auto with = [](const char* list, std::size_t n, json element) {
    return edited([&](json& m) {
      m[list] = json::array();
      for (std::size_t i = 0; i < n; ++i) {
        json e = element;
        // Only maps have a key; each gets its own, while playlists and categories are repeated
        // unchanged.
        if (e.contains("key")) e["key"] = "m" + std::to_string(i);
        m[list].push_back(e);
      }
    });
  };
  json map = test::base_manifest()["maps"][0];
  json playlist = {{"name", "P"}, {"favorites", false}, {"themeCategory", nullptr}, {"maps", json::array()}};
  json category = {{"name", "C"}, {"color", nullptr}, {"icon", nullptr}};
  EXPECT_EQ(outcome(with("maps", 2000, map)), "(mapped)");
  EXPECT_EQ(outcome(with("maps", 2001, map)), kTooLarge);
  EXPECT_EQ(outcome(with("playlists", 200, playlist)), "(mapped)");
  EXPECT_EQ(outcome(with("playlists", 201, playlist)), kTooLarge);
  EXPECT_EQ(outcome(with("categories", 500, category)), "(mapped)");
  EXPECT_EQ(outcome(with("categories", 501, category)), kTooLarge);
  // The later of two lists counts, for the length as for the value.
  std::string twice = with("maps", 2001, map);
  // size() - 1 is the place of the closing brace, so the second "maps" lands inside the object as
  // its last member. The 2001 maps of the first list then no longer count.
  twice.insert(twice.size() - 1, R"(,"maps":[])");
  EXPECT_EQ(outcome(twice), "(mapped)");
}

// The mapping decides on types and presence alone. A rating of -2^31 maps because it fits a signed
// 32-bit number; that it lies outside 0 to 5 is left to the check.
TEST_F(Manifest, MappingFollowsTheFormatsTypeRules) {
  auto map_with = [](const char* member, json value) {
    return edited([&](json& m) { m["maps"][0][member] = value; });
  };
  auto map_without = [](const char* member) { return edited([&](json& m) { m["maps"][0].erase(member); }); };
  // The flag maps tells whether the text is mapped; if not, the general refusal is expected. Whole
  // numbers must be written as such, so 4.0 fails as a rating. fileSize goes up to the signed
  // 64-bit range: 5'000'000'000 maps, 2^63 does not. A missing sender is fine, but tags must be
  // there, even if empty, and a variant needs its fix member.
  const struct {
    const char* what;
    std::string text;
    bool maps;
  } cases[] = {
      {"tags absent", map_without("tags"), false},
      {"tags null", map_with("tags", nullptr), false},
      {"tags []", map_with("tags", json::array()), true},
      {"a tag that is a number", map_with("tags", json::array({"a", 5})), false},
      {"tags as an object", map_with("tags", json::object()), false},
      {"version label null", map_with("versions", json::parse(R"([{"sha256":"x","label":null,"current":true}])")),
       false},
      {"version label empty", map_with("versions", json::parse(R"([{"sha256":"x","label":"","current":true}])")),
       true},
      {"variant {}", map_with("variant", json::object()), false},
      {"variant with fix only", map_with("variant", json::parse(R"({"fix":true})")), true},
      {"variant as a list", map_with("variant", json::array()), false},
      {"rating 4.0", edited([](json& m) { m["maps"][0]["rating"] = 4.0; }), false},
      {"rating 2^31", map_with("rating", int64_t{1} << 31), false},
      {"rating -2^31", map_with("rating", -(int64_t{1} << 31)), true},
      {"fileSize as a string", map_with("fileSize", "12"), false},
      {"fileSize above 2^32", map_with("fileSize", int64_t{5'000'000'000}), true},
      {"fileSize above 2^63", map_with("fileSize", uint64_t{1} << 63), false},
      {"key missing", map_without("key"), false},
      {"name null", map_with("name", nullptr), false},
      {"a map that is a string", edited([](json& m) { m["maps"][0] = "m1"; }), false},
      {"scope other", edited([](json& m) { m["scope"] = "everything"; }), false},
      {"sender absent", edited([](json& m) { m.erase("sender"); }), true},
      {"sender a number", edited([](json& m) { m["sender"] = 1; }), false},
      {"title missing", edited([](json& m) { m.erase("title"); }), false},
      {"favorites null", edited([](json& m) {
         m["playlists"] = json::parse(R"([{"name":"P","favorites":null,"maps":[]}])");
       }),
       false},
      {"playlist maps of numbers", edited([](json& m) {
         m["playlists"] = json::parse(R"([{"name":"P","favorites":false,"maps":[1]}])");
       }),
       false},
      {"category without name", edited([](json& m) { m["categories"] = json::parse(R"([{"color":"#ffffff"}])"); }),
       false},
      {"extra members everywhere", edited([](json& m) {
         // Members the format doesn't know are skipped at each level, even one named "maps" with a
         // number in it, which must not be taken for the list at the top.
         m["extra"] = json::parse(R"({"maps": 7, "deep": [[{"x": null}]]})");
         m["maps"][0]["extra"] = json::array({1, 2});
         m["maps"][0]["variant"] = json::parse(R"({"fix":false,"more":{"a":1}})");
       }),
       true},
      {"all lists empty", edited([](json& m) { m["maps"] = json::array(); }), true},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.text), c.maps ? "(mapped)" : kNot) << c.what;
}

TEST_F(Manifest, MappedValuesKeepTheLaterOfARepeatedMemberAndReadNullAsNone) {
  std::string text = edited([](json& m) {
    m["maps"][0]["fileSize"] = int64_t{5'000'000'000};
    m["maps"][0]["variant"] = json::parse(R"({"fix":true})");
    m["maps"][0]["tags"] = {"a"};
  });
  // The text is edited after the dump because a json object can't hold the same member twice. The
  // repeated title and the null sender go in before the closing brace.
  text.insert(text.size() - 1, R"(,"title":"Second","sender":null)");
  auto r = parse_manifest(text);
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(r->title, "Second");
  EXPECT_EQ(r->sender, std::nullopt);
  EXPECT_EQ(r->maps[0].file_size, 5'000'000'000);
  ASSERT_TRUE(r->maps[0].variant);
  // The members stand in the order label, fix, of, ofName. Those left out of the JSON come back as
  // nullopt, not as empty strings.
  EXPECT_EQ(*r->maps[0].variant, (collection::ManifestVariant{std::nullopt, true, std::nullopt, std::nullopt}));
  // A list given twice keeps the later one only.
  std::string tags = edited([](json& m) { m["maps"][0]["tags"] = {"a", "b"}; });
  // 16 is the length of "tags":["a","b"] with its quotes. A mapping that appended to the first
  // list would give a, b, c instead of c alone.
  tags.replace(tags.find(R"("tags":["a","b"])"), 16, R"("tags":["a","b"],"tags":["c"])");
  EXPECT_EQ(parse_manifest(tags)->maps[0].tags, std::vector<std::string>{"c"});
}

// Bad ids and keys are refused, not repaired: playlists and variants refer to maps by key, so a
// changed or repeated key would leave those references unclear.
TEST_F(Manifest, CheckRefusesBadIdsAndKeys) {
  // Unlike outcome, this packs the manifest into an archive and reads it whole, so the check runs
  // as well.
  auto read = [](auto edit) {
    test::CollectionFiles files;
    json m = test::base_manifest();
    edit(m);
    auto r = files.read(m);
    return r ? std::string("(read)") : r.error().text();
  };
  EXPECT_EQ(read([](json& m) { m["id"] = std::string(64, 'a'); }), "(read)");
  EXPECT_EQ(read([](json& m) { m["id"] = std::string(65, 'a'); }), kNot);
  EXPECT_EQ(read([](json& m) { m["id"] = "with space"; }), kNot);
  EXPECT_EQ(read([](json& m) { m["id"] = ""; }), kNot);
  EXPECT_EQ(read([](json& m) { m["id"] = "é"; }), kNot);
  EXPECT_EQ(read([](json& m) { m["maps"][0]["key"] = std::string(40, 'k'); }), "(read)");
  EXPECT_EQ(read([](json& m) { m["maps"][0]["key"] = std::string(41, 'k'); }), kNot);
  EXPECT_EQ(read([](json& m) { m["maps"][0]["key"] = ""; }), kNot);
  // Adds the same map a second time, so its key appears twice.
  EXPECT_EQ(read([](json& m) { m["maps"].push_back(m["maps"][0]); }), kNot);
}

TEST_F(Manifest, CleaningRepairsWithTheWarningsInOrder) {
  test::CollectionFiles files;
  json m = test::base_manifest();
  // One character over the limit of 200: the title is cut and gives the first "shortened" warning.
  // The creation time below is cut from 45 to 40 without one.
  m["title"] = std::string(201, 't');
  // Removing the zero-width space leaves a blank, trimming leaves nothing, and the sender becomes
  // nullopt without a warning.
  m["sender"] = "\u200b ";
  m["createdAt"] = std::string(45, '1');
  // The first colour is only turned into lower case. The second lacks its '#' and goes with a
  // warning, as does its icon, while the category stays. The third has no name left after cleaning
  // and disappears silently.
  m["categories"] = json::parse(R"([
    {"name":"Sniper","color":"#A1B2C3","icon":"crosshair"},
    {"name":"Bad","color":"A1B2C3","icon":"Big Icon"},
    {"name":"\u202e ","color":null,"icon":null}])");
  json& map = m["maps"][0];
  // Nothing remains of this name, so it becomes "?". The map's warnings carry the cleaned name,
  // which is why they read "shortened:?" and so on.
  map["name"] = "\u200b\u200b";
  map["creator"] = "  Ann\t ";
  // The carriage return and the control character are removed, but the line feed stays, as notes
  // may have several lines.
  map["notes"] = "line\r\nnext\u0007";
  // "tag" equals "Tag" when case is ignored and is left out, and so is the blank one, both
  // silently. The tab is removed without a gap, giving "ab". Only the cut from 51 to 50 characters
  // is warned about.
  map["tags"] = {"Tag", "tag", "   ", "a\tb", std::string(51, 'x')};
  map["rating"] = 6;
  // A negative size becomes nullopt without a warning, unlike the rating above it.
  map["fileSize"] = -1;
  map["sourceUrl"] = "ftp://example.org/map";
  // The first hash has 64 digits in mixed case and is kept in lower case. The second is no hash,
  // so that version is dropped with a warning.
  map["versions"] = json::parse(R"([{"sha256":"ABCDEF0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789","label":" v1 ","current":true},
                                   {"sha256":"short","label":"","current":false}])");
  // The map names itself as its base, so "of" is dropped with a warning. The blank label becomes
  // nullopt, and " Base " is trimmed and kept although "of" is gone.
  map["variant"] = json::parse(R"({"label":"  ","fix":false,"of":"m1","ofName":" Base "})");
  // The name has the right form, but the archive holds no such picture, hence brokenImage and an
  // empty list.
  map["images"] = {"images/" + std::string(64, 'c') + ".png"};
  m["maps"].push_back(json::parse(R"({"key":"m2","name":"Second","tags":[],"versions":[],"images":[],
                                      "rating":-1,"sourceUrl":"  https://Example.org/x  ","variant":{"fix":true,"of":"m1"}})"));
  // The empty name becomes "Playlist". "zz" matches no map and the second "m2" is a repeat, so m2
  // and m1 remain in their order, with one warning for the list.
  m["playlists"] = json::parse(R"([{"name":"","favorites":true,"themeCategory":" \u200b ","maps":["m2","zz","m2","m1"]}])");
  auto r = files.read(m);
  ASSERT_TRUE(r) << r.error().text();
  const auto& c = r->manifest;
  EXPECT_EQ(c.title, std::string(200, 't'));
  EXPECT_EQ(c.sender, std::nullopt);
  EXPECT_EQ(c.created_at, std::string(40, '1'));
  ASSERT_EQ(c.categories.size(), 2u);
  EXPECT_EQ(c.categories[0], (collection::ManifestCategory{"Sniper", "#a1b2c3", "crosshair"}));
  EXPECT_EQ(c.categories[1], (collection::ManifestCategory{"Bad", std::nullopt, std::nullopt}));
  const auto& a = c.maps[0];
  EXPECT_EQ(a.name, "?");
  EXPECT_EQ(a.creator, "Ann");
  EXPECT_EQ(a.notes, "line\nnext");
  EXPECT_EQ(a.tags, (std::vector<std::string>{"Tag", "ab", std::string(50, 'x')}));
  EXPECT_EQ(a.rating, std::nullopt);
  EXPECT_EQ(a.file_size, std::nullopt);
  EXPECT_EQ(a.source_url, std::nullopt);
  ASSERT_EQ(a.versions.size(), 1u);
  EXPECT_EQ(a.versions[0].sha256, "abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789");
  EXPECT_EQ(a.versions[0].label, "v1");
  EXPECT_EQ(*a.variant, (collection::ManifestVariant{std::nullopt, false, std::nullopt, "Base"}));
  EXPECT_TRUE(a.images.empty());
  const auto& b = c.maps[1];
  EXPECT_EQ(b.source_url, "https://Example.org/x");
  EXPECT_EQ(b.variant->of, "m1");
  EXPECT_EQ(c.playlists[0].name, "Playlist");
  EXPECT_EQ(c.playlists[0].theme_category, std::nullopt);
  EXPECT_EQ(c.playlists[0].maps, (std::vector<std::string>{"m2", "m1"}));
  // A warning that belongs to a map carries its name after the colon, the others stand bare. The
  // order is title, categories, maps in turn, then playlists, so changing the order of the checks
  // breaks this comparison.
  EXPECT_EQ(test::warning_list(r->warnings),
            (std::vector<std::string>{"shortened", "dropped", "dropped",  // title, colour, icon
                                      "shortened:?", "dropped:?", "invalidLink:?", "dropped:?", "dropped:?",
                                      "brokenImage:?",  // the tag, rating, link, versions, variant, picture
                                      "dropped:Second",  // rating -1
                                      "dropped"}));       // the playlist's keys
}

TEST_F(Manifest, TagsStopAtThirtyAndImagesAtTwenty) {
  test::CollectionFiles files;
  json m = test::base_manifest();
  std::vector<std::string> pictures, names;
  for (int i = 0; i < 22; ++i) {
    // The number goes into each picture so that the bytes differ, and with them the entry names.
    // Equal names would be taken as repeats and the limit never reached.
    pictures.push_back(test::png_of_size(10, 10, std::to_string(i)));
    names.push_back(test::picture_entry_name(pictures.back(), "png"));
  }
  names.push_back(names[0]);  // repeated: dropped without a word
  m["maps"][0]["images"] = names;
  for (int i = 0; i < 31; ++i) m["maps"][0]["tags"].push_back("t" + std::to_string(i));
  m["maps"][0]["tags"].push_back(std::string(60, 'z'));  // after the 31st: not looked at
  auto r = files.read(m, pictures);
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(r->manifest.maps[0].tags.size(), 30u);
  EXPECT_EQ(r->manifest.maps[0].tags.back(), "t29");
  // The first 20 of the 22 different names stay, in their order. The two pictures left in the
  // archive are not returned either, as no map uses them any more.
  EXPECT_EQ(r->manifest.maps[0].images, std::vector<std::string>(names.begin(), names.begin() + 20));
  EXPECT_EQ(r->images.size(), 20u);
  // One warning for each list over its limit, however much was cut from it, with the tags before
  // the pictures. The long last tag adds none of its own.
  EXPECT_EQ(test::warning_list(r->warnings), (std::vector<std::string>{"shortened:Map", "dropped:Map"}));
}

TEST(SanitizeText, RemovesInvisibleCharactersTrimsAndCuts) {
  using collection_read::sanitize_text;
  // Characters are removed first, then the text is trimmed, cut and trimmed again: "ab  cdef" cut
  // to 3 is "ab " and ends as "ab". The limit counts characters, so "äöüß" keeps three letters
  // although they take six bytes. shortened is set by the cut alone, not by removal or trimming.
  const struct {
    std::string in;
    std::size_t max;
    bool keep_lf;
    std::string out;
    bool shortened;
  } cases[] = {
      {"  plain  ", 10, false, "plain", false},
      {"a\u200bb\u202ec\u2066d\ufeffe\u0085f\u007fg", 100, false, "abcdefg", false},
      {"one\ntwo\r\n", 100, true, "one\ntwo", false},
      {"one\ntwo", 100, false, "onetwo", false},
      {"\u00a0 x \u3000", 100, false, "x", false},
      {"abcdef", 3, false, "abc", true},
      {"ab  cdef", 3, false, "ab", true},
      {"äöüß", 3, false, "äöü", true},
      {"a\u200b\u200b\u200bb", 2, false, "ab", false},  // removal alone is no shortening
  };
  for (const auto& c : cases) {
    auto s = sanitize_text(c.in, c.max, c.keep_lf);
    EXPECT_EQ(s.text, c.out) << c.in;
    EXPECT_EQ(s.shortened, c.shortened) << c.in;
  }
}

}  // namespace
}  // namespace vantrel
