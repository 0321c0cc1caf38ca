#pragma once
// The map file-name grammar: 'MODE - Name v1.2 [Tag] - Creator.pugc'. The
// parser reads any name into its five parts and never fails; the builder
// writes parts back. The steps are public because the category hint and the
// name signature reuse them.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "naming/categories.hpp"
#include "naming/scan.hpp"

namespace vantrel::naming {

// Absent differs from empty for the builder.
struct FileNameParts {
  std::optional<std::string> mode{};     // in the file's own spelling
  std::optional<std::string> name{};
  std::optional<std::string> version{};  // without "v"
  std::optional<std::string> creator{};
  std::optional<std::string> tag{};      // trimmed text of a trailing [ ]
  bool operator==(const FileNameParts&) const = default;
};

extern const std::array<std::string_view, 19> BUILTIN_MODE_WORDS;

// Mode words are matched case-insensitively before " - "; the longest wins,
// among equally long ones the later.
FileNameParts parse_file_name(std::string_view file_name, const std::vector<std::string>& mode_words);
FileNameParts parse_file_name_builtin(std::string_view file_name);

// Mode words prepared once for many names (lower-cased keys). Holds copies.
class ModeWords {
 public:
  explicit ModeWords(const std::vector<std::string>& words);
  explicit ModeWords(std::span<const std::string_view> words);
  static const ModeWords& builtin();
  // (characters, index) of each key "<lower word> - ".
  struct Key {
    std::string key;
    std::size_t chars;
  };
  const std::vector<Key>& keys() const { return keys_; }
  std::size_t max_key_bytes() const { return max_key_bytes_; }
  // First bytes of the keys.
  const scan::ByteSet& first_bytes() const { return first_bytes_; }

 private:
  void add(std::string_view word);

  std::vector<Key> keys_;
  std::size_t max_key_bytes_ = 0;
  scan::ByteSet first_bytes_;
};
FileNameParts parse_file_name(std::string_view file_name, const ModeWords& mode_words);

// Per category: its name, then its keywords as stored, leaving out the team
// sizes of other categories. Nothing deduplicated.
std::vector<std::string> mode_words_from_categories(const KeywordTable& table);

// Parser steps.
std::string_view strip_pugc_extension(std::string_view name);
std::string_view strip_copy_counter(std::string_view text);
// (prefix, core): two ASCII digits then a space or A–Z; the prefix takes the
// digits and the white space after them.
std::pair<std::string_view, std::string_view> strip_number_prefix(std::string_view text);
// `text` trimmed and without such a prefix: the name a list shows.
std::string_view without_number_prefix(std::string_view text);
// A file name without a leading number in the form the game's numbering
// writes (two or three ASCII digits and one blank), so that numbering a
// file named "17 Arena.pugc" replaces its number instead of putting a
// second one in front; the name itself when it has none or nothing would
// remain of it.
std::string_view without_game_number(std::string_view file_name);
std::string tidy_raw_name(std::string_view text);
// The same, as a text kept per thread until the next call on this thread
// (no allocation per name once the buffers have grown).
const std::string& tidy_raw_name_kept(std::string_view text);
std::string remove_date_groups(std::string_view text);
bool is_date_stamp(std::string_view inner);
// The value of a version token ('v1.2' → '1.2'), or nothing.
std::optional<std::string_view> parse_version_token(std::string_view word);
// A word the naming rules read as a version: "v2", "V.1.3", "1.2" (a "v" or
// a dot, and a version token).
bool is_version_word(std::string_view word);
// `text` with every version word replaced by a space.
std::string remove_version_tokens(std::string_view text);
bool is_plausible_creator(std::string_view text);
std::pair<std::string, std::optional<std::string>> split_trailing_tag(std::string_view name);
std::pair<std::string, std::optional<std::string>> split_trailing_version(std::string_view name);
std::pair<std::string, std::optional<std::string>> split_by_creator(std::string_view name);
// The one word that, without leading and trailing dots, is a "v" version token
// with a dot in its value; its index among the white-space separated words.
std::optional<std::size_t> find_dotted_version_word(const std::vector<std::string_view>& words);

// Canonical name; "unknown.pugc" when nothing is given. No cleaning here.
std::string build_file_name(const FileNameParts& parts);
// The parts as views into texts held elsewhere, for builders that would
// otherwise copy them into FileNameParts first.
struct FileNamePartViews {
  std::optional<std::string_view> mode, name, version, creator, tag;
};
std::string build_file_name_from_views(const FileNamePartViews& parts);
// clean_file_name_chars(build_file_name(parts)), copying nothing twice when
// no character needs cleaning.
std::string build_clean_file_name(const FileNamePartViews& parts);
// Not empty, ASCII digit first, then only ASCII digits and dots.
bool is_version_label(std::string_view label);

}  // namespace vantrel::naming
