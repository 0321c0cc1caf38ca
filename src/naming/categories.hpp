#pragma once
// Category text rules: the normalised form that every keyword, name and
// prefix comparison uses, keyword and name checks, aliases, the file-name
// character cleaning and the small helpers used when old data is taken over.
// Pure functions; no database.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace vantrel::naming {

// One row of the keyword table: a category's name and its keywords as stored,
// in category order (sort order, then id).
struct CategoryKeywords {
  std::string name;
  std::vector<std::string> keywords;
};
using KeywordTable = std::vector<CategoryKeywords>;

inline constexpr std::size_t kMaxNameChars = 30;
inline constexpr std::size_t kMaxKeywordChars = 40;
inline constexpr std::size_t kMaxKeywords = 20;
inline constexpr std::size_t kMaxLabelChars = 50;

// Full lower-casing, every character that is neither alphabetic nor numeric
// becomes a space, words joined by single spaces ('Hide & Seek!' → 'hide seek').
std::string normalize(std::string_view text);
// The same into `out` (cleared first), reusing its capacity.
void normalize_into(std::string_view text, std::string& out);

// Reads a JSON array of strings (white space around it allowed); else a Json error.
Result<std::vector<std::string>> parse_keywords(std::string_view text);
// Compact JSON array text, non-ASCII unescaped.
Result<std::string> keywords_to_json(const std::vector<std::string>& keywords);

// Keywords as entered → the normalised list to store, or a User error.
Result<std::vector<std::string>> clean_keywords(const std::vector<std::string>& keywords);
// A name as entered → the trimmed name, or a User error with the reason.
Result<std::string> validate_category_name(std::string_view name);

// Commas become spaces, trimmed, cut to the first 50 characters.
std::string clean_label(std::string_view text);

// Normalised texts that identify the category `name` (compared after full
// lower-casing): its normalised name, then its keywords without the team sizes
// of other categories. Duplicates are kept.
std::vector<std::string> category_aliases(const KeywordTable& table, std::string_view name);

// The normalised keyword has the form digits "v" digits and differs from the
// normalised category name.
bool is_other_team_size(std::string_view keyword, std::string_view category_name);
// `keyword` is already normalised: digits, "v", digits.
bool is_team_size(std::string_view normalised_keyword);

// When the first N characters of `text` (N = characters of `prefix`) equal
// `prefix` after full lower-casing of both: the rest after them.
std::optional<std::string> strip_prefix_ignore_case(std::string_view text, std::string_view prefix);
// When `text` holds " - " and the normalised part before the first one is an
// alias of `category_name`: the part after that " - ".
std::optional<std::string> strip_category_prefix(std::string_view text, const KeywordTable& table,
                                                 std::string_view category_name);
// Equal length and equal bytes after folding A–Z.
bool eq_ignore_ascii_case(std::string_view a, std::string_view b);
// Drops keywords whose normalised form is "dodgeball", "derby" or "golf".
std::vector<std::string> remove_moved_keywords(const std::vector<std::string>& keywords);


// Characters a file name cannot hold (" * / : < > ? \ | and controls below
// U+0020) become "_"; invisible direction and zero-width marks are dropped.
std::string clean_file_name_chars(std::string_view text);

}  // namespace vantrel::naming
