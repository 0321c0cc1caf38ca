/*
 * Checks the code that normalises, validates and cleans category names, keywords, labels and file
 * name characters, comparing exact results and, for some refused input, exact message texts. Those
 * texts follow the language chosen with set_lang, so the tests that read them choose it first. The
 * alias and prefix tests run on a table copied from BUILTIN_CATEGORIES, so their expectations move
 * with the built-in keywords. The last test ties the built-in rows, the palette and the styles
 * together by index.
 */
#include "naming/categories.hpp"

#include <gtest/gtest.h>

#include <set>

#include "core/language.hpp"
#include "naming/builtin_categories.hpp"
#include "platform/text.hpp"

namespace vantrel::naming {
namespace {

// The chosen language outlasts a test, so German is put back for whatever runs next. GoogleTest
// calls TearDown even when an ASSERT has ended the body early.
class English : public ::testing::Test {
 protected:
  void SetUp() override { set_lang(Lang::En); }
  void TearDown() override { set_lang(Lang::De); }
};

// Keeps row and keyword order, because category_aliases returns its words in that order and the
// tests compare it.
KeywordTable builtin_table() {
  KeywordTable t;
  for (const auto& c : BUILTIN_CATEGORIES) {
    CategoryKeywords row{std::string(c.key), {}};
    for (auto k : c.keywords) row.keywords.emplace_back(k);
    t.push_back(std::move(row));
  }
  return t;
}

TEST(Normalize, Forms) {
  struct C {
    const char* in;
    const char* out;
  };
  // A run of separators becomes one space and vanishes at the ends. Full-width letters are
  // lower-cased but not turned into ASCII, and an ill-formed byte counts as a separator. The
  // literal with \xFF is split because b is a hex digit and would otherwise join the escape.
  for (const C& c : std::initializer_list<C>{{"Hide & Seek!", "hide seek"},
                                             {"Co-Op", "co op"},
                                             {"  --  ", ""},
                                             {"GUN_GAME", "gun game"},
                                             {"Straße ÜBER", "straße über"},
                                             {"Ｔｅｓｔ²", "ｔｅｓｔ²"},
                                             {"a\xFF" "b", "a b"}}) {
    EXPECT_EQ(normalize(c.in), c.out) << c.in;
  }
}

TEST_F(English, NameValidation) {
  EXPECT_EQ(validate_category_name("  Arena  ").value(), "Arena");
  EXPECT_EQ(validate_category_name(std::string(30, 'x')).value(), std::string(30, 'x'));
  // Thirty umlauts take 60 bytes in UTF-8, so passing shows that the limit counts characters.
  std::string umlauts;
  for (int i = 0; i < 30; ++i) umlauts += "ä";
  EXPECT_TRUE(validate_category_name(umlauts).ok());
  // These dashes pass because no space touches them; "- DM" and "DM -" below fail with a space on
  // just one side.
  EXPECT_TRUE(validate_category_name("-").ok());
  EXPECT_TRUE(validate_category_name("DM-1").ok());

  struct C {
    std::string in;
    std::string message;
  };
  const std::string dash = "“ - ” is not allowed (it separates category and name in the file name)";
  const std::string chars = "contains characters that are not allowed in file names";
  for (const C& c : std::vector<C>{
           {"   ", "Please enter a name for the category."},
           {std::string(31, 'y'), "Category “" + std::string(31, 'y') + "”: 30 characters max"},
           {"Team - DM", "Category “Team - DM”: " + dash},
           {"- DM", "Category “- DM”: " + dash},
           {"DM -", "Category “DM -”: " + dash},
           {"A/B", "Category “A/B”: " + chars},
           {"Zone: 1", "Category “Zone: 1”: " + chars},
           {"Zero\u200Bwidth", "Category “Zero\u200Bwidth”: " + chars}}) {
    auto r = validate_category_name(c.in);
    // ASSERT leaves the whole test, so error() is not asked of a result that succeeded.
    ASSERT_FALSE(r.ok()) << c.in;
    EXPECT_EQ(r.error().text(), c.message);
  }
}

TEST(NameValidation, GermanTexts) {
  set_lang(Lang::De);
  EXPECT_EQ(validate_category_name(std::string(31, 'y')).error().text(),
            "Kategorie „" + std::string(31, 'y') + "“: höchstens 30 Zeichen");
  EXPECT_EQ(clean_keywords(std::vector<std::string>(1, std::string(41, 'k'))).error().text(),
            "Erkennungswort „" + std::string(41, 'k') + "“ ist zu lang (höchstens 40 Zeichen).");
}

TEST_F(English, KeywordCleaning) {
  // Three spellings normalise to "gun game" and the first keeps its place; the blank entry
  // normalises to nothing and is dropped.
  EXPECT_EQ(clean_keywords({"Gun Game", "gun-game", " ", "GUN GAME!", "co-op"}).value(),
            (std::vector<std::string>{"gun game", "co op"}));
  const std::string long_kw = std::string(20, 'a') + " -- " + std::string(20, 'b');  // 41 after normalising
  auto r = clean_keywords({long_kw});
  ASSERT_FALSE(r.ok());
  // The message quotes the normalised keyword, with one space where the input had " -- ".
  EXPECT_EQ(r.error().text(), "Keyword “" + std::string(20, 'a') + " " + std::string(20, 'b') +
                                  "” is too long (40 characters max).");
  std::vector<std::string> many;
  for (int i = 0; i < 20; ++i) many.push_back("kw" + std::to_string(i));
  EXPECT_TRUE(clean_keywords(many).ok());
  // kw0 to kw19 fill the limit exactly; this is the 21st distinct keyword.
  many.push_back("kw20");
  EXPECT_EQ(clean_keywords(many).error().text(), "At most 20 keywords per category.");
  many.push_back("KW0");  // a duplicate does not count
  EXPECT_EQ(clean_keywords(std::vector<std::string>(many.begin(), many.begin() + 20)).value().size(), 20u);
}

TEST(Keywords, JsonReadAndWrite) {
  EXPECT_EQ(parse_keywords(" \t\r\n[\"a\", \"hide & seek\",\"ä\"]\n").value(),
            (std::vector<std::string>{"a", "hide & seek", "ä"}));
  EXPECT_TRUE(parse_keywords("[]").value().empty());
  // One wrong element, a missing bracket, trailing text or an ill-formed byte fails the whole
  // input; no partial list comes back.
  for (const char* bad : {"", "[1]", "[\"a\"] x", "{\"a\":1}", "[[\"a\"]]", "[\"a\"", "null", "\"a\"",
                          "[\"\xFF\"]"})
    EXPECT_FALSE(parse_keywords(bad).ok()) << bad;
  // Nesting this deep could exhaust the stack of a parser that recurses per bracket, so it has to
  // end in an ordinary error.
  std::string deep(100000, '[');
  EXPECT_FALSE(parse_keywords(deep).ok());
  EXPECT_EQ(keywords_to_json({"a", "hide & seek", "ä", "q\""}).value(), "[\"a\",\"hide & seek\",\"ä\",\"q\\\"\"]");
}

TEST(Aliases, SkipOtherTeamSizesAndKeepDuplicates) {
  const KeywordTable t = builtin_table();
  // The category's own name comes first, then its keywords, all normalised. "tdm" therefore
  // appears twice, once from each source.
  EXPECT_EQ(category_aliases(t, "tdm"), (std::vector<std::string>{"tdm", "tdm", "team deathmatch", "deathmatch"}));
  const auto hide = category_aliases(t, "HIDE AND SEEK");
  // Guards the three index reads below, and as a lower bound leaves room for more keywords in that
  // row.
  ASSERT_GE(hide.size(), 3u);
  EXPECT_EQ(hide[0], "hide and seek");
  EXPECT_EQ(hide[1], "hide and seek");
  EXPECT_EQ(hide[2], "hide seek");
  EXPECT_EQ(category_aliases(t, "1V1"), (std::vector<std::string>{"1v1", "1v1", "1 vs 1", "1vs1"}));
  EXPECT_TRUE(category_aliases(t, "NOPE").empty());
  // A team size needs a number on both sides of the v and must differ from the category's own
  // name.
  EXPECT_TRUE(is_other_team_size("2v2", "TDM"));
  EXPECT_FALSE(is_other_team_size("1v1", "1v1"));
  EXPECT_FALSE(is_other_team_size("v2", "TDM"));
  EXPECT_FALSE(is_other_team_size("2v", "TDM"));
}

TEST(Prefixes, StripHelpers) {
  const KeywordTable t = builtin_table();
  EXPECT_EQ(strip_category_prefix("Tdm - Arena", t, "TDM"), std::optional<std::string>("Arena"));
  // The prefix is compared in normalised form, so the hyphen still matches the keyword "team
  // deathmatch".
  EXPECT_EQ(strip_category_prefix("Team-Deathmatch - Arena", t, "TDM"), std::optional<std::string>("Arena"));
  EXPECT_EQ(strip_category_prefix("2v2 - Arena", t, "TDM"), std::nullopt);
  EXPECT_EQ(strip_category_prefix("Tdm Arena", t, "TDM"), std::nullopt);
  // Case folding here covers letters beyond ASCII, unlike eq_ignore_ascii_case below, and the
  // separator stays in the remainder.
  EXPECT_EQ(strip_prefix_ignore_case("ÄRENA - x", "ärena"), std::optional<std::string>(" - x"));
  EXPECT_EQ(strip_prefix_ignore_case("TD", "tdm"), std::nullopt);
  EXPECT_TRUE(eq_ignore_ascii_case("Other", "oTHER"));
  EXPECT_FALSE(eq_ignore_ascii_case("Ä", "ä"));
  // Keywords are compared whole and normalised: "Derby!" goes, while "mini golf" merely contains a
  // removed word and stays.
  EXPECT_EQ(remove_moved_keywords({"fun", "GOLF", "Derby!", "mini golf", "dodge ball"}),
            (std::vector<std::string>{"fun", "mini golf", "dodge ball"}));
}

TEST(Labels, CleanLabel) {
  // Each comma becomes one space and runs are not merged, hence the two spaces before c.
  EXPECT_EQ(clean_label("a,b ,c"), "a b  c");
  std::string sixty;
  for (int i = 0; i < 60; ++i) sixty += "é";
  EXPECT_EQ(text::char_count(clean_label(sixty)), 50u);
  EXPECT_EQ(clean_label(" , "), "");
}

TEST(FileNameChars, Cleaning) {
  // Nine forbidden characters give nine underscores; nothing is merged.
  EXPECT_EQ(naming::clean_file_name_chars("a\"*/:<>?\\|b"), "a_________b");
  EXPECT_EQ(naming::clean_file_name_chars("x\ty\x1F"), "x_y_");
  // Zero-width and direction marks are dropped without an underscore.
  EXPECT_EQ(naming::clean_file_name_chars("a\u200Bb\u200E\u200F\u202A\u202E\u2066\u2069\uFEFFc"), "abc");
  EXPECT_EQ(naming::clean_file_name_chars(" Ärger – ok. "), " Ärger – ok. ");
  EXPECT_EQ(naming::clean_file_name_chars("a\xFF"), "a\xEF\xBF\xBD");
}

TEST(Builtin, OneConsistentTable) {
  // Must hold before going on, since row 21 is read directly below.
  ASSERT_EQ(BUILTIN_CATEGORIES.size(), 22u);
  std::set<std::string_view> keys;
  for (std::size_t i = 0; i < BUILTIN_CATEGORIES.size(); ++i) {
    const auto& c = BUILTIN_CATEGORIES[i];
    if (i > 0) {
      EXPECT_LT(BUILTIN_CATEGORIES[i - 1].key, c.key);  // byte order
    }
    keys.insert(c.key);
    // palette_index addresses both PALETTE and BUILTIN_STYLES, so reordering one array means
    // adjusting the others.
    EXPECT_EQ(PALETTE[c.palette_index], c.color) << c.key;
    EXPECT_EQ(BUILTIN_STYLES[c.palette_index].key, c.key);
    EXPECT_EQ(BUILTIN_STYLES[c.palette_index].icon, c.icon);
    EXPECT_TRUE(validate_category_name(c.key).ok());
    EXPECT_LE(c.keywords.size(), kMaxKeywords);
  }
  EXPECT_EQ(keys.size(), 22u);
  EXPECT_EQ(BUILTIN_CATEGORIES[21].key, "ZOMBIE");
  EXPECT_EQ(builtin_style("TDM")->color, "#3446d6");
  EXPECT_EQ(builtin_style("tdm"), std::nullopt);
  EXPECT_EQ(find_builtin("FUN")->keywords.size(), 1u);
  EXPECT_EQ(palette_color(22), "#ff4f8b");
  EXPECT_EQ(palette_color(23), "#ff9f1a");
  // Negative numbers count by magnitude: -1 gives index 1, as 23 % 22 does.
  EXPECT_EQ(palette_color(-1), "#ff9f1a");
  // The magnitude of INT64_MIN does not fit int64_t, so it has to be taken unsigned; the remainder
  // is 8.
  EXPECT_EQ(palette_color(INT64_MIN), PALETTE[static_cast<std::size_t>(9223372036854775808ull % 22)]);
}

}  // namespace
}  // namespace vantrel::naming
