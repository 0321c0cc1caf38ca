/*
 * Tests both directions between a map's file name and its five optional parts: mode, name,
 * version, creator and tag. Parsing peels off the extension, copy counters and date stamps and
 * takes the mode from a word list; building joins the parts again in a fixed order. The single
 * steps are tested on their own, which helps to locate a failing parse case. Plain building leaves
 * forbidden characters in place, and the cleaning builder must give the same result as cleaning
 * the finished name afterwards.
 */
#include "naming/file_name.hpp"

#include <gtest/gtest.h>

namespace vantrel::naming {
namespace {

using O = std::optional<std::string>;
// Stands for a part that is absent, which the parser keeps apart from an empty string.
const O none;

// One input with its expected parts, in the order that the table below relies on for positional
// initialisation.
struct ParseCase {
  const char* input;
  O mode, name, version, creator, tag;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ParseCase. Failures then show the file name instead of raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << '\'' << c.input << '\''; }

class ParseBuiltin : public ::testing::TestWithParam<ParseCase> {};

// Uses EXPECT throughout, so one wrong file name reports all its differing parts at once.
TEST_P(ParseBuiltin, GivesTheFiveParts) {
  const ParseCase& c = GetParam();
  const FileNameParts p = parse_file_name_builtin(c.input);
  EXPECT_EQ(p.mode, c.mode);
  EXPECT_EQ(p.name, c.name);
  EXPECT_EQ(p.version, c.version);
  EXPECT_EQ(p.creator, c.creator);
  EXPECT_EQ(p.tag, c.tag);
}

// Many cases come in pairs that mark a boundary. "HIDE" is no mode word, so in "HIDE - Maze" the
// dash splits name from creator. In "Sky Arena - v2" the right side is a version and no creator,
// so the dash stays in the name. A bare four-digit number stays too, as in "Map 2024", but "V2024"
// is a version. "[Night]", "1.2" and "by Bob" remain whole, since taking the part out would leave
// no name. In "A - B by C" the dash is split before "by" is looked at.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseBuiltin,
    ::testing::Values(
        ParseCase{"TDM - Sky Arena v1.2 [Night] - Bob.pugc", "TDM", "Sky Arena", "1.2", "Bob", "Night"},
        ParseCase{"tdm - sky arena.PUGC", "tdm", "sky arena", none, none, none},
        ParseCase{"HIDE AND SEEK - Maze", "HIDE AND SEEK", "Maze", none, none, none},
        ParseCase{"HIDE - Maze", none, "HIDE", none, "Maze", none},
        ParseCase{"Sky Arena - v2.pugc", none, "Sky Arena -", "2", none, none},
        ParseCase{"Sky Arena (2).pugc", none, "Sky Arena", none, none, none},
        ParseCase{"Sky Arena (2024).pugc", none, "Sky Arena (2024)", none, none, none},
        ParseCase{"01_sky_arena.pugc", none, "01 sky arena", none, none, none},
        ParseCase{"sc_arena.pugc", none, "sc_arena", none, none, none},
        ParseCase{"abc_def_ghi.pugc", none, "abc def ghi", none, none, none},
        ParseCase{"SkyArena(upd 12.03.2024).pugc", none, "Sky Arena", none, none, none},
        ParseCase{"SkyArena (v2).pugc", none, "Sky Arena (v2)", none, none, none},
        ParseCase{"SkyArenaNight.pugc", none, "Sky Arena Night", none, none, none},
        ParseCase{"SkyArenav2.pugc", none, "Sky Arena", "2", none, none},
        ParseCase{"Sky Arena1.2.pugc", none, "Sky Arena", "1.2", none, none},
        ParseCase{"Map 2024", none, "Map 2024", none, none, none},
        ParseCase{"Map 2", none, "Map", "2", none, none},
        ParseCase{"Map v 1.2", none, "Map", "1.2", none, none},
        ParseCase{"Map V2024", none, "Map", "2024", none, none},
        ParseCase{"1 vs 2", none, "1 vs 2", none, none, none},
        ParseCase{"CS 1.6", none, "CS 1.6", none, none, none},
        ParseCase{"1.2", none, "1.2", none, none, none},
        ParseCase{"v 1.2", none, "v", "1.2", none, none},
        ParseCase{"Sky Arena by Bob", none, "Sky Arena", none, "Bob", none},
        ParseCase{"Sky Arena by Bob remix", none, "Sky Arena remix", none, "Bob", none},
        ParseCase{"by Bob", none, "by Bob", none, none, none},
        ParseCase{"Sky Arena by", none, "Sky Arena by", none, none, none},
        ParseCase{"Sky Arena by (Bob).pugc", none, "Sky Arena", none, "Bob", none},
        ParseCase{"A - B by C", none, "A", none, "B by C", none},
        ParseCase{"A - B - Bob", none, "A - B", none, "Bob", none},
        ParseCase{"Arena - Bob (old)", none, "Arena - Bob (old)", none, none, none},
        ParseCase{"Sky v1.2 Night", none, "Sky Night", "1.2", none, none},
        ParseCase{"Sky Arenav2.1", none, "Sky Arenav", "2.1", none, none},
        ParseCase{"[Night].pugc", none, "[Night]", none, none, none},
        ParseCase{"Map [Night]", none, "Map", none, none, "Night"},
        ParseCase{"01 Sky Arena.pugc", none, "01 Sky Arena", none, none, none},
        ParseCase{"  --Sky Arena.pugc", none, "Sky Arena", none, none, none},
        ParseCase{"東京Arena.pugc", none, "東京 Arena", none, none, none},
        ParseCase{"Arena (12 March).pugc", none, "Arena", none, none, none},
        ParseCase{"", none, none, none, none, none},
        ParseCase{".pugc", none, none, none, none, none},
        ParseCase{"   .pugc", none, none, none, none, none}));

TEST(ParseFileName, ModeWordsComeFromTheCaller) {
  const std::vector<std::string> words = {"Hide", "HIDE AND SEEK", "hide and seek"};
  // Longest wins; among equals the later one; the file's own spelling is kept.
  const FileNameParts p = parse_file_name("Hide And Seek - Maze.pugc", words);
  EXPECT_EQ(p.mode, O("Hide And Seek"));
  EXPECT_EQ(p.name, O("Maze"));
  EXPECT_EQ(parse_file_name("Hide - Maze", words).mode, O("Hide"));
  // "TDM" is not among the words passed in, and the parser does not fall back to a built-in list.
  EXPECT_EQ(parse_file_name("TDM - Maze", words).mode, none);
  // Lower-casing that changes the length keeps the file's spelling whole.
  const FileNameParts i = parse_file_name("İSTANBUL - Bazaar.pugc", std::vector<std::string>{"İstanbul"});
  // İ takes two bytes in UTF-8 and its lower-case form has a different length, so an offset
  // measured in lowered text would cut the original at the wrong byte.
  EXPECT_EQ(i.mode, O("İSTANBUL"));
  EXPECT_EQ(i.name, O("Bazaar"));
}

TEST(ParseFileName, ModeWordsFromCategoriesLeaveOutOtherTeamSizes) {
  const naming::KeywordTable table = {{"TDM", {"tdm", "2v2", "team deathmatch"}}, {"1v1", {"1v1", "1 vs 1"}}};
  // Names and keywords keep their spelling here, unlike the normalised category_aliases. "2v2" is
  // left out under TDM, while 1v1 keeps its own size twice. Order counts, because parse_file_name
  // prefers the later of equal words.
  EXPECT_EQ(mode_words_from_categories(table),
            (std::vector<std::string>{"TDM", "tdm", "team deathmatch", "1v1", "1v1", "1 vs 1"}));
}

TEST(ParseFileName, IllFormedUtf8NeverCrashes) {
  // The inputs hold stray bytes and cut-off sequences, some right beside a dash, a version, a
  // bracket or "by". No result is compared; it is enough that parsing and building both return.
  for (const char* s : {"\xFF\xFE - \xC3.pugc", "Sky\xE2\x82 v1.\xFF", "(\xF0\x9F)", "\xC3 by \xC3"}) {
    const FileNameParts p = parse_file_name_builtin(s);
    (void)build_file_name(p);
  }
}

TEST(DateStamp, Shapes) {
  struct C {
    const char* inner;
    bool stamp;
  };
  // Decides which bracketed text counts as a date, as in "SkyArena(upd 12.03.2024)". Day and month
  // are range-checked, so 13.13.2024 fails in either order. A year alone is no stamp, which keeps
  // "(2024)" in a name. The eleven-digit day exceeds a 32-bit int and must be refused, not wrapped
  // into a valid day. A lead-in such as "upd" or "Stand:" is allowed, other text after the date is
  // not.
  for (const C& c : std::initializer_list<C>{
           {"12.03.2024", true},    {"3/12/24", true},       {"2024-03-12", true},  {"3.2024", true},
           {"03/2024", true},       {"2024-03", true},       {"12 March", true},    {"March 2024", true},
           {"March 12th", true},    {"12. März 2024", true}, {"upd Dec 3rd 24", true}, {"upd 12.03.2024", true},
           {"Stand: 12.03.2024.", true}, {"13.13.2024", false}, {"32.01.2024", false}, {"1..2024", false},
           {"2024", false},         {"v2", false},           {"updated", false},    {"", false},
           {"12 Foo", false},       {"99999999999 March", false}, {"12.03.2024 x", false},
           {"March 12th 2024", true}, {"Jänner 2024", true}}) {
    EXPECT_EQ(is_date_stamp(c.inner), c.stamp) << c.inner;
  }
}

TEST(Steps, VersionTokens) {
  struct C {
    const char* word;
    O value;
  };
  // The v, in either case, and one dot after it are dropped, so "V.3" gives "3", while a dot at
  // the end stays. A digit must come next, and letters further on refuse the whole word, as in
  // "1v1".
  for (const C& c : std::initializer_list<C>{{"v1.2", "1.2"}, {"V.3", "3"}, {"1.0.5", "1.0.5"}, {"2.", "2."},
                                             {"v", none}, {"v.", none}, {"va1", none}, {"1a", none}, {"1v1", none}}) {
    const auto v = parse_version_token(c.word);
    EXPECT_EQ(v ? O(std::string(*v)) : none, c.value) << c.word;
  }
}

// The two number helpers differ on purpose in what they accept: strip_number_prefix cuts "01" from
// "01Sky", while without_game_number needs two or three digits, exactly one space and some text
// left over, and so leaves "17Arena.pugc" alone.
TEST(Steps, CopyCounterAndPrefixes) {
  // One to three digits in brackets at the end, after some text.
  for (const auto& [text, left] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
           {"Map (2)", "Map"}, {"Map(12)", "Map"}, {"Map (999)", "Map"}, {"Map (1000)", "Map (1000)"},
           {"Map (1234)", "Map (1234)"}, {"Map ()", "Map ()"}, {"Map (a)", "Map (a)"}, {"(1)", "(1)"},
           {"(2)", "(2)"}})
    EXPECT_EQ(strip_copy_counter(text), left) << text;
  EXPECT_EQ(strip_pugc_extension(".PuGc"), "");
  // The first view includes the space, so both views joined give the input again. An empty first
  // view means that nothing was cut.
  EXPECT_EQ(strip_number_prefix("01 Sky"), (std::pair<std::string_view, std::string_view>{"01 ", "Sky"}));
  // Without a space, a capital must follow the digits; "01sky" below stays whole.
  EXPECT_EQ(strip_number_prefix("01Sky"), (std::pair<std::string_view, std::string_view>{"01", "Sky"}));
  EXPECT_EQ(strip_number_prefix("2024 Sky").first, "");
  EXPECT_EQ(strip_number_prefix("01sky").first, "");
  // The number the game's numbering writes, which a new number replaces.
  for (auto [name, want] : std::vector<std::pair<const char*, const char*>>{
           {"17 Hacienda Infection [Winter].pugc", "Hacienda Infection [Winter].pugc"},
           {"017 Arena.pugc", "Arena.pugc"},
           {"2024 Arena.pugc", "2024 Arena.pugc"},  // four digits: a year, no number
           {"7 Arena.pugc", "7 Arena.pugc"},
           {"17Arena.pugc", "17Arena.pugc"},
           {"17  Arena.pugc", "17  Arena.pugc"},
           {"17 .pugc", "17 .pugc"},  // nothing would remain
           {"17 ", "17 "},
           {"Arena 17.pugc", "Arena 17.pugc"},
       })
    EXPECT_EQ(without_game_number(name), want) << name;
  // A dot inside a name is fine, but a version word, a trailing bracket or blank text is not. This
  // agrees with "Arena - Bob (old)" staying one name in the parse cases.
  EXPECT_TRUE(is_plausible_creator("John.Doe"));
  for (const char* s : {"v2", "Bob v2", "1.2", "Bob (old)", "  "}) EXPECT_FALSE(is_plausible_creator(s)) << s;
}

TEST(Build, Pieces) {
  FileNameParts all{"TDM", "Sky Arena", "1.2", "Bob", "Night"};
  // Shows the fixed order: the tag follows the version and the creator comes last.
  EXPECT_EQ(build_file_name(all), "TDM - Sky Arena v1.2 [Night] - Bob.pugc");
  EXPECT_EQ(build_file_name({}), "unknown.pugc");
  // An empty name counts as absent, so the placeholder is used here as well.
  EXPECT_EQ(build_file_name({.name = ""}), "unknown.pugc");
  EXPECT_EQ(build_file_name({.name = "Sky Arena"}), "Sky Arena.pugc");
  // Separators appear only between parts that exist, so a missing name leaves no stray dash or
  // space in front.
  EXPECT_EQ(build_file_name({.version = "2", .creator = "Bob"}), "v2 - Bob.pugc");
  EXPECT_EQ(build_file_name({.creator = "Bob"}), "Bob.pugc");
  EXPECT_EQ(build_file_name({.tag = "Night"}), "[Night].pugc");
  EXPECT_EQ(build_file_name({.mode = "TDM", .tag = "Night"}), "TDM - [Night].pugc");
  // The v is added without looking at the value, so callers have to pass the bare number.
  EXPECT_EQ(build_file_name({.version = "v1.2"}), "vv1.2.pugc");
  EXPECT_EQ(build_file_name({.name = "A/B?"}), "A/B?.pugc");  // cleaning is the caller's
}

TEST(Build, RoundTripForOrdinaryParts) {
  // The round trip holds only for parts the parser would not rewrite. A name such as "SkyArena"
  // would come back as "Sky Arena", which is why "Boxingarena" has a single capital and the modes
  // are ones the built-in list knows.
  const std::vector<FileNameParts> cases = {
      {"TDM", "Sky Arena", "1.2", "Bob", "Night"},
      {"HIDE AND SEEK", "Maze of Doom", std::nullopt, "Anna", std::nullopt},
      {std::nullopt, "Sky Arena", "3", std::nullopt, std::nullopt},
      {"ZOMBIE", "Dead City", "1.0.5", std::nullopt, "Fix"},
      {std::nullopt, "Boxingarena", std::nullopt, "MapBauer", "Edit 2"},
      {"1V1", "Duel Hall", "2", "Kim", std::nullopt},
  };
  for (const auto& parts : cases) {
    const std::string built = build_file_name(parts);
    EXPECT_EQ(parse_file_name_builtin(built), parts) << built;
  }
}

TEST(Build, FromViewsAndCleanedInOneGo) {
  using V = std::optional<std::string_view>;
  const V none_v;
  struct C {
    V mode, name, version, creator, tag;
  };
  // Several parts end in a broken byte or contain characters that cleaning replaces or drops.
  // Cleaning part by part must not differ from cleaning the joined text, even where a cut-off
  // sequence such as \xC3 meets the separator that follows it.
  for (const C& c : std::initializer_list<C>{
           {"TDM", "Sky Arena", "1.2", "Bob", "Night"},
           {none_v, "A/B?", none_v, "x:y", none_v},
           {none_v, " \t ", none_v, none_v, "Night"},  // the tag's white space before it goes
           {"ZOMBİE", "Straße\xC3", none_v, "Jürgen", "Fix\xFF"},
           {none_v, "a\u200Bb\u202Ec", none_v, none_v, none_v},
           {none_v, none_v, none_v, none_v, none_v},
           {none_v, "", "2", none_v, none_v}}) {
    const FileNamePartViews views{c.mode, c.name, c.version, c.creator, c.tag};
    // Copies a view into an owned string and passes absence through, so an empty name stays
    // distinct from a missing one.
    auto own = [](V v) { return v ? O(std::string(*v)) : none; };
    const FileNameParts parts{own(c.mode), own(c.name), own(c.version), own(c.creator), own(c.tag)};
    const std::string built = build_file_name(parts);
    // build_file_name serves as the reference for both view-based builders, so a change to its
    // format has to be made in all three.
    EXPECT_EQ(build_file_name_from_views(views), built);
    EXPECT_EQ(build_clean_file_name(views), clean_file_name_chars(built)) << built;
  }
}

TEST(Build, VersionLabels) {
  // Accepts the bare form that build_file_name expects, starting with a digit; a leading v is
  // refused because building adds its own.
  for (const char* s : {"1.2", "10", "2."}) EXPECT_TRUE(is_version_label(s)) << s;
  for (const char* s : {"", "v1.2", ".5", "beta", "1.2 beta"}) EXPECT_FALSE(is_version_label(s)) << s;
}

}  // namespace
}  // namespace vantrel::naming
