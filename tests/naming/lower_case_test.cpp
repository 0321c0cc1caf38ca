// The naming rules lower-case without ICU where they can (ASCII, Latin-1) and
// only as much of a name as a prefix key can cover. These cases hold the
// shortcuts to ICU's full lower-casing of the whole text, at the places where
// a shortcut is easy to get wrong.
#include <gtest/gtest.h>

#include "naming/builtin_categories.hpp"
#include "naming/categories.hpp"
#include "naming/category_hint.hpp"
#include "naming/file_name.hpp"
#include "naming/scan.hpp"
#include "platform/text.hpp"

namespace vantrel::naming {
namespace {

using O = std::optional<std::string>;

// Texts beside and inside the shortcuts: Latin-1 capitals and the letters
// around them, the German sharp s, Turkish dotted I (longer when lowered),
// the Kelvin sign (shorter), a final sigma before and after a space, a title-
// case digraph and ill-formed UTF-8 next to ASCII and Latin-1.
const char* const kTexts[] = {
    "",
    "Sky ARENA v1.2",
    "\xC3\x80\xC3\x96\xC3\x97\xC3\x98\xC3\x9E\xC3\x9F\xC3\xBF \xC3\x9C",  // ÀÖ×ØÞßÿ Ü
    "STRASSE Stra\xC3\x9F" "e \xE1\xBA\x9E",                            // … ẞ
    "\xC3\x84\xC4\x80 \xC2\xB5\xC2\xAA",                                // ÄĀ µª
    "\xC4\xB0STANBUL - Bazaar",                                         // İSTANBUL
    "\xE2\x84\xAA\xE2\x84\xAA\xE2\x84\xAA - Kelvin",                    // KKK (Kelvin signs)
    "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3 \xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3\xCE\x91",  // ΟΔΟΣ ΟΔΟΣΑ
    "\xCE\x91\xCE\xA3. X",                                              // ΑΣ. X
    "\xC7\x85 Dz",                                                      // ǅ
    "TDM\xC3 - Map",                                                    // lone lead byte
    "\xC3(\xC3\xA4 \xFF\xC3\x84",
    "Ab\xC3",
    "\xC2 \xC3\xC3\x84",
};

TEST(LowerCase, ShortcutsGiveIcuFullLowerCase) {
  std::string out = "left over";
  for (const char* s : kTexts) {
    const std::string full = text::to_lower(s);
    scan::lower_into(s, out);
    EXPECT_EQ(out, full) << s;
    // Every prefix length: a prefix of the full result, as long as asked.
    for (std::size_t n = 0; n <= full.size() + 1; ++n) {
      scan::lower_prefix_into(s, n, out);
      EXPECT_TRUE(full.starts_with(out)) << s << " min " << n << " gave " << out;
      EXPECT_GE(out.size(), std::min(n, full.size())) << s << " min " << n;
    }
  }
}

TEST(LowerCase, NormalizeAgreesWithTheStepByStepForm) {
  // Lower-case fully, then every character that is neither alphabetic nor
  // numeric is a gap; words joined by single spaces.
  auto reference = [](std::string_view in) {
    const std::string lower = text::to_lower(in);
    std::string out;
    bool gap = false;
    for (std::size_t pos = 0; pos < lower.size();) {
      const std::size_t at = pos;
      if (text::is_alphanumeric(text::decode(lower, pos))) {
        if (gap && !out.empty()) out.push_back(' ');
        gap = false;
        out.append(lower, at, pos - at);
      } else {
        gap = true;
      }
    }
    return out;
  };
  for (const char* s : kTexts) EXPECT_EQ(naming::normalize(s), reference(s)) << s;
}

TEST(LowerCase, PrefixesBesideTheShortcuts) {
  naming::KeywordTable t;
  for (const auto& c : naming::BUILTIN_CATEGORIES) {
    naming::CategoryKeywords row{std::string(c.key), {}};
    for (auto k : c.keywords) row.keywords.emplace_back(k);
    t.push_back(std::move(row));
  }
  t.push_back({"Stra\xC3\x9F" "e", {}});  // Straße
  const CategoryIndex index(t);
  struct C {
    const char* file;
    O mode;      // parsed with the built-in mode words
    O category;  // detected with the table above
  };
  for (const C& c : std::initializer_list<C>{
           {"Tdm - Stra\xC3\x9F" "e.pugc", "Tdm", "TDM"},
           // The dotted capital I lowers to "i" and a combining dot: no "zombie".
           {"ZOMB\xC4\xB0" "E - City.pugc", std::nullopt, std::nullopt},
           {"ZOMBIE - \xC4\xB0stanbul.pugc", "ZOMBIE", "ZOMBIE"},
           // "ß" is not "ss", in either direction.
           {"STRASSE - Arena.pugc", std::nullopt, std::nullopt},
           {"STRA\xC3\x9F" "E - Arena.pugc", std::nullopt, "Stra\xC3\x9F" "e"},
           // Ill-formed bytes inside or after the mode word.
           {"TDM\xC3 - Map.pugc", std::nullopt, "TDM"},
           {"TDM - Map\xFF.pugc", "TDM", "TDM"},
           // A key longer than the ASCII run before the first non-ASCII letter.
           {"HIDE AND SEEK - \xC3\x84rger.pugc", "HIDE AND SEEK", "HIDE AND SEEK"},
           {"HIDE AND S\xC3\x89" "EK - Maze.pugc", std::nullopt, std::nullopt},
           {"Ch\xC3\xA2teau Zombie Arena.pugc", std::nullopt, "ZOMBIE"}}) {
    EXPECT_EQ(parse_file_name_builtin(c.file).mode, c.mode) << c.file;
    EXPECT_EQ(naming::detect_category(c.file, index), c.category) << c.file;
  }
}

}  // namespace
}  // namespace vantrel::naming
