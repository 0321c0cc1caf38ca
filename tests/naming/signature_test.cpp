/*
 * Checks how a map's file name is reduced to sorted sets of base and side words, and how those
 * sets decide whether two names mean the same map. The later tests cover the word lists behind
 * that reduction, the score that counts filled fields, and the reading of a variant mark such as
 * Fix or Remix out of a name. The last test joins these: the candidate sequence passes over marked
 * names and hands out a signature for each map it yields.
 */
#include "naming/signature.hpp"

#include <gtest/gtest.h>

#include "naming/variant_marker.hpp"

namespace vantrel::naming {
namespace {

using W = WordSet;

TEST(Signature, BaseAndSideWords) {
  struct C {
    const char* file;
    W base, side;
  };
  // Numbers and version words leave the base set, as do filler words, so "Map Test" ends with both
  // sets empty. A word such as "fix" or "remake" stays in, which is why a fixed edition has
  // another signature than its base map.
  for (const C& c : std::initializer_list<C>{
           {"Sky Arena v2 - Bob.pugc", {"arena", "sky"}, {"bob"}},
           {"Sky Arena Fix - Bob.pugc", {"arena", "fix", "sky"}, {"bob"}},
           {"TDM - Sky Arena v1.2 - Bob.pugc", {"arena", "sky"}, {"bob"}},
           {"Sky Arena (12.03.2024) - bob.pugc", {"arena", "sky"}, {"bob"}},
           {"The Map of Doom.pugc", {"doom"}, {}},
           {"Sky Arena by Bob.pugc", {"arena", "sky"}, {"bob"}},
           {"Arena 2 by Bob [Night].pugc", {"arena", "night"}, {"bob"}},
           {"07 Erangel v12 Remake.pugc", {"erangel", "remake"}, {}},
           {"Arena Arena.pugc", {"arena"}, {}},
           {"Map Test.pugc", {}, {}}}) {
    const NameSignature s = name_signature(c.file);
    EXPECT_EQ(s.base_words, c.base) << c.file;
    EXPECT_EQ(s.side_words, c.side) << c.file;
  }
}

TEST(Signature, SameMapWords) {
  // Both sets must be equal and neither may be empty. Without that second condition, two names
  // with nothing but filler words would count as one map.
  auto same = [](const char* a, const char* b) { return same_map_words(name_signature(a), name_signature(b)); };
  EXPECT_TRUE(same("TDM - Sky Arena v1.2 - Bob.pugc", "Sky Arena (12.03.2024) - bob.pugc"));
  EXPECT_FALSE(same("Sky Arena v2 - Bob.pugc", "Sky Arena Fix - Bob.pugc"));
  EXPECT_FALSE(same("Sky Arena - Bob.pugc", "Sky Arena - Anna.pugc"));
  EXPECT_FALSE(same("Sky Arena.pugc", "Sky Arena.pugc"));  // no side words
  EXPECT_FALSE(same("The Map - Bob.pugc", "The Map - Bob.pugc"));  // empty base words
  EXPECT_TRUE(sets_equal({"a", "b"}, {"b", "a"}));
  EXPECT_FALSE(sets_equal({"a"}, {"a", "b"}));
}

TEST(Words, Classes) {
  for (const char* w : {"an", "version", "maps"}) EXPECT_FALSE(is_significant_word(w)) << w;
  for (const char* w : {"ab", "äb", "12"}) EXPECT_TRUE(is_significant_word(w)) << w;
  // Length is counted in characters, not bytes: "ä" takes two bytes in UTF-8 but is one character
  // and too short, while "äb" passes.
  EXPECT_FALSE(is_significant_word("ä"));
  for (const char* w : {"12", "v2", "v007"}) EXPECT_TRUE(is_version_like_word(w)) << w;
  for (const char* w : {"v", "v2a", "2a", ""}) EXPECT_FALSE(is_version_like_word(w)) << w;
  EXPECT_TRUE(is_variant_word("variante"));
  EXPECT_FALSE(is_variant_word("Fix"));  // compared on normalised words
  EXPECT_EQ(drop_variant_words({"sky", "fix", "remix", "arena"}), (std::vector<std::string>{"sky", "arena"}));
  EXPECT_EQ(capitalize_first("remix"), "Remix");
  // The upper case of "ß" is the two letters "SS", so the first character may grow and cannot be
  // replaced in place.
  EXPECT_EQ(capitalize_first("ßpiel"), "SSpiel");
  EXPECT_EQ(capitalize_first(""), "");
}

TEST(Words, ListedWordsMatchWhole) {
  // Neither a leading part, nor a longer word that starts with one, nor one
  // with a NUL after it is the listed word; eight bytes is the longest one.
  using namespace std::string_view_literals;
  for (auto w : {"variante"sv, "variant"sv, "fix"sv, "rebuild"sv}) EXPECT_TRUE(is_variant_word(w)) << w;
  // The sv suffix keeps the trailing NUL in the length, so "fix\0" is four bytes long; passed as a
  // plain C string it would be "fix" and match.
  for (auto w : {"varianten"sv, "variantx"sv, "fi"sv, "fixe"sv, "fix\0"sv, ""sv}) EXPECT_FALSE(is_variant_word(w)) << w;
  for (auto w : {"updated"sv, "version"sv, "by"sv}) EXPECT_FALSE(is_significant_word(w)) << w;
  for (auto w : {"versions"sv, "updatedx"sv, "versionen"sv, "by\0"sv, "b\0"sv}) EXPECT_TRUE(is_significant_word(w)) << w;
}

TEST(Completeness, CountsFilledItems) {
  ScoreFields empty;
  empty.id = 4;
  // A text of spaces alone counts as unfilled, so the score stays 0.
  empty.creator = "  ";
  EXPECT_EQ(completeness_score(empty), (Completeness{0, false, 4}));
  ScoreFields full{7, true, "c", "1", "/t.png", "n", "https://x", "s", "d", 0, 1, 1, 1};
  EXPECT_EQ(completeness_score(full), (Completeness{11, true, 7}));
}

TEST(VariantMarker, LabelsAndWords) {
  using naming::variant_marker;
  EXPECT_EQ(variant_marker("TDM - Sky Arena v1.2 - Bob.pugc"), std::nullopt);
  EXPECT_EQ(variant_marker("Sky Arena (Fixx).pugc"), std::nullopt);

  auto m = variant_marker("Boxingarena FIXED.pugc");
  ASSERT_TRUE(m);
  // "FIXED" gives the label "Fix", and the marking word is taken out of the base words so that
  // they can be compared with those of the unmarked map.
  EXPECT_EQ(*m, (naming::VariantMarker{"Fix", {"boxingarena"}, {}, true}));

  m = variant_marker("Boxingarena Remix.pugc");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->label, "Remix");
  EXPECT_FALSE(m->fix);

  m = variant_marker("Boxingarena fix [Edit 2].pugc");
  ASSERT_TRUE(m);
  // The bracket tag supplies the label even though "fix" comes first in the name; the fix flag
  // follows the tag and is false, and neither word remains in the base set.
  EXPECT_EQ(*m, (naming::VariantMarker{"Edit 2", {"boxingarena"}, {}, false}));

  m = variant_marker("GUNGAME - Boxingarena v1.4 [Fix] - MapBauer.pugc");
  ASSERT_TRUE(m);
  EXPECT_EQ(*m, (naming::VariantMarker{"Fix", {"boxingarena"}, {"mapbauer"}, true}));

  m = variant_marker("Arena - Bob Custom.pugc");  // only in the creator part
  ASSERT_TRUE(m);
  // A mark in the creator part is removed from the side words, leaving "bob" to match the base
  // map's creator.
  EXPECT_EQ(*m, (naming::VariantMarker{"Custom", {"arena"}, {"bob"}, false}));

  m = variant_marker("Arena [FX].pugc");  // a tag that is not a fix
  ASSERT_TRUE(m);
  EXPECT_FALSE(m->fix);
}

TEST(VariantBaseCandidates, SkipsMarkedTrashedAndLabelled) {
  std::vector<CandidateSource> maps(5);
  const char* stems[] = {"Sky Arena - Bob.pugc", "Sky Arena Fix - Bob.pugc", "Sky Arena Remix - Bob.pugc",
                         "Old Arena - Bob.pugc", "Labelled - Bob.pugc"};
  for (std::size_t i = 0; i < maps.size(); ++i) {
    maps[i].fields.id = static_cast<std::int64_t>(i + 1);
    maps[i].stem_file_name = stems[i];
  }
  maps[0].file_hash = "aa";
  maps[0].fields.installed = true;
  maps[3].trashed = true;
  maps[4].has_variant_label = true;
  const std::unordered_set<std::int64_t> dismissed = {3};
  std::vector<std::int64_t> ids;
  auto seq = variant_base_candidates(maps, {}, dismissed);
  while (auto c = seq.next()) ids.push_back(c->id);
  // With no markers passed, marks are read from the names. Map 2 drops out for its "Fix", 4 is
  // trashed and 5 has a label; 3 carries "Remix" but is listed because its id is in the dismissed
  // set.
  EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 3}));

  std::vector<std::optional<naming::VariantMarker>> markers(5);  // precomputed: none carry a mark
  auto seq2 = variant_base_candidates(maps, markers, dismissed);
  auto first = seq2.next();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->file_hash, std::optional<std::string>("aa"));
  EXPECT_TRUE(first->installed);
  EXPECT_EQ(first->signature.base_words, (W{"arena", "sky"}));
  // Map 2 now follows map 1, since the precomputed empty marker is used in place of the "Fix" in
  // its name.
  EXPECT_EQ(seq2.next()->id, 2);
}

}  // namespace
}  // namespace vantrel::naming
