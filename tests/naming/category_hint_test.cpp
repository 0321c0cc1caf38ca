/*
 * Pins down how a category is derived from a map's file name. category_hint_for compares the text
 * before the dash with category names and keywords, while category_by_keywords looks for whole
 * keywords inside the text and answers only if one category dominates. detect_category asks for
 * the hint first and falls back to the keywords. Small hand-written tables isolate single rules;
 * the table copied from BUILTIN_CATEGORIES shows how the built-in keywords interact.
 */
#include "naming/category_hint.hpp"

#include <gtest/gtest.h>

#include "naming/builtin_categories.hpp"

namespace vantrel::naming {
namespace {

using naming::KeywordTable;
using O = std::optional<std::string>;

// Owns copies of the built-in names and keywords, so changing a built-in keyword can change the
// results expected below.
KeywordTable builtin_table() {
  KeywordTable t;
  for (const auto& c : naming::BUILTIN_CATEGORIES) {
    naming::CategoryKeywords row{std::string(c.key), {}};
    for (auto k : c.keywords) row.keywords.emplace_back(k);
    t.push_back(std::move(row));
  }
  return t;
}

TEST(CategoryHint, ByNameOrKeywordBeforeTheDash) {
  const KeywordTable t = {{"TDM", {"tdm"}}, {"HIDE AND SEEK", {"hide and seek"}}, {"ZOMBIE", {"zombie", "infection"}},
                          {"RUSH", {"rush"}}};
  struct C {
    const char* file;
    O hint;
  };
  // The last three have no usable prefix: no dash at all, the category after the dash, or nothing
  // before it.
  for (const C& c : std::initializer_list<C>{
           {"Hide and Seek - Maze.pugc", "HIDE AND SEEK"},  // stored spelling
           {"03 TDM - Arena.pugc", "TDM"},                   // through the stripped base
           {"Infection - City.pugc", "ZOMBIE"},              // keyword prefix
           {"INFECTION! - City (2).pugc", "ZOMBIE"},
           {"RUSH - Arena.pugc", "RUSH"},
           {"TDM Arena.pugc", std::nullopt},
           {"Arena - TDM.pugc", std::nullopt},
           {" - Arena.pugc", std::nullopt}}) {
    EXPECT_EQ(category_hint_for(c.file, t), c.hint) << c.file;
  }
  // Both rows claim the same keyword, as case is ignored, so the prefix is ambiguous and gives no
  // hint.
  const KeywordTable twice = {{"ZOMBIE", {"infection"}}, {"PVE", {"Infection"}}};
  EXPECT_EQ(category_hint_for("Infection - City.pugc", twice), std::nullopt);
  EXPECT_EQ(category_hint_for("TDM - Arena.pugc", KeywordTable{}), std::nullopt);
}

TEST(CategoryHint, LongestNameWinsThenTheLaterOne) {
  // Empty keyword lists leave only the names to match. "HIDE" and "hide" are equal apart from
  // case, so the last row supplies the spelling returned for "Hide - Maze".
  const KeywordTable t = {{"HIDE", {}}, {"HIDE AND SEEK", {}}, {"hide", {}}};
  EXPECT_EQ(category_hint_for("hide and seek - Maze", t), O("HIDE AND SEEK"));
  EXPECT_EQ(category_hint_for("Hide - Maze", t), O("hide"));
}

TEST(CategoryByKeywords, DominantCategoryOnly) {
  const KeywordTable zombie = {{"ZOMBIE", {"zombie"}}};
  EXPECT_EQ(category_by_keywords("Sky Arena Zombie Survival.pugc", zombie), O("ZOMBIE"));
  // A longer keyword of another category covers the shorter one.
  const KeywordTable covering = {{"ZOMBIE", {"zombie"}}, {"SURVIVAL", {"zombie survival"}}};
  EXPECT_EQ(category_by_keywords("Sky Arena Zombie Survival.pugc", covering), O("SURVIVAL"));
  // The two keywords sit on separate words, so neither covers the other and no category dominates.
  const KeywordTable two = {{"RACE", {"race"}}, {"ZOMBIE", {"zombie"}}};
  EXPECT_EQ(category_by_keywords("Zombie Race.pugc", two), std::nullopt);
  // Only the part before the last " - " is searched.
  EXPECT_EQ(category_by_keywords("Arena - Zombie.pugc", zombie), std::nullopt);
  // Without an inner capital "Zombieland" stays one word, whereas "ZombieArena" is spread to
  // "Zombie Arena" before the search.
  EXPECT_EQ(category_by_keywords("Zombieland.pugc", zombie), std::nullopt);  // whole words only
  EXPECT_EQ(category_by_keywords("ZombieArena.pugc", zombie), O("ZOMBIE"));  // glued words are spread
  EXPECT_EQ(category_by_keywords("03 Zombie.pugc", zombie), O("ZOMBIE"));
}

TEST(CategoryByKeywords, LeftOutKeywordsNeverMatch) {
  const KeywordTable t = builtin_table();
  EXPECT_EQ(category_by_keywords("Arena 2v2.pugc", t), std::nullopt);
  // "Rush" inside running text is too weak to decide, yet the same word before a dash is accepted
  // as a hint in the next check.
  EXPECT_EQ(category_by_keywords("Rush Hour.pugc", t), std::nullopt);
  EXPECT_EQ(category_hint_for("RUSH - Hour.pugc", t), O("RUSH"));
  EXPECT_EQ(category_by_keywords("Prop Hunt Mansion.pugc", t), O("HIDE AND SEEK"));
  EXPECT_EQ(category_by_keywords("Team Deathmatch Arena.pugc", t), O("TDM"));
  EXPECT_EQ(category_by_keywords("Gun Game Deathrun.pugc", t), std::nullopt);  // GUNGAME and RACE
}

TEST(CategoryByKeywords, SpreadWordsUpToTheLastLetter) {
  // Spreading glued words makes the text longer: a keyword at its very end
  // must still be whole, in ASCII and beside other letters.
  const KeywordTable t = builtin_table();
  struct C {
    const char* file;
    O category;
  };
  // "Big ArenaOnlyUp" has 15 characters and grows to 17 as "Big Arena Only Up"; a search bounded
  // by the old length would lose "Up". The ß case does the same beside a two-byte letter, and
  // "OnlyU" shows that a keyword short of one letter does not match.
  for (const C& c : std::initializer_list<C>{{"Big ArenaOnlyUp.pugc", "ONLYUP"},
                                             {"My Arena HideAndSeek.pugc", "HIDE AND SEEK"},
                                             {"Big SkyDeathRun.pugc", "RACE"},
                                             {"Stra\xC3\x9F" "e SkyOnlyUp.pugc", "ONLYUP"},
                                             {"Big ArenaOnlyU.pugc", std::nullopt}}) {
    EXPECT_EQ(category_by_keywords(c.file, t), c.category) << c.file;
  }
}

TEST(DetectCategory, HintFirstThenKeywords) {
  const KeywordTable t = builtin_table();
  // Built once for several lookups; t is declared first and therefore outlives it.
  const CategoryIndex index(t);
  EXPECT_EQ(naming::detect_category("zombie - Race Track.pugc", index), O("ZOMBIE"));
  EXPECT_EQ(naming::detect_category("Race Track.pugc", index), O("RACE"));
  EXPECT_EQ(naming::detect_category("Sky Arena.pugc", index), std::nullopt);
  // Passes the table itself in place of an index, with ill-formed UTF-8 on both sides of the dash.
  EXPECT_EQ(naming::detect_category("\xFF\xFE - \xC3.pugc", t), std::nullopt);
}

TEST(SplitGluedWords, Cases) {
  EXPECT_EQ(split_glued_words("SkyArena"), "Sky Arena");
  // A v followed by a digit is cut off after small and capital letters alike; a bare "v2" has
  // nothing before it to cut from.
  EXPECT_EQ(split_glued_words("Arenav2"), "Arena v2");
  EXPECT_EQ(split_glued_words("TDMv2"), "TDM v2");
  EXPECT_EQ(split_glued_words("v2"), "v2");
  EXPECT_EQ(split_glued_words("Ärenav2"), "Ärena v2");
}

}  // namespace
}  // namespace vantrel::naming
