#pragma once
// The cleanup analysis: one read-only look at the whole library that gives
// the cleanup wizard everything it offers. Better names and file names for
// untidy maps (with a question where the guess is unsure), a category for
// each map without one, the pairs of maps that belong together, and whether
// the favourites step with a first playlist is worth offering.
//
// It reads the library once and works on copies in memory; it writes
// nothing. Each read takes the connection lock for itself, so other commands
// may change the catalog in between: the apply commands check that a
// suggestion still fits before they act.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace vantrel::db {
class Db;
}

namespace vantrel::cleanup {

// A map whose name fields or file name the cleanup would change. Fields in
// the order of the row's JSON keys.
struct NameRow {
  int64_t map_id = 0;
  std::string current_filename;  // without the in-game prefix
  std::string display_name;      // proposed; empty when the proposal has none
  std::optional<std::string> version, creator;  // proposed
  std::optional<std::string> category;          // the map's, unchanged
  std::string proposed_filename;                // without the in-game prefix
  bool sure = true;                             // no question attached
  bool checked = true;                          // false: the stored fields are the user's own wording
  std::optional<std::string> reason;            // the question, in the current language
  std::optional<std::string> stored_name, stored_version, stored_creator;
};

// A map without a category, with the category it probably belongs to.
struct CategoryRow {
  int64_t map_id = 0;
  std::string name;                        // the name the map is shown with
  std::optional<std::string> suggested;    // a category name
  std::optional<std::string> similar_to;   // a map of that category sharing a word
  std::optional<std::string> name_contains;  // the category named in the map's name
  std::optional<std::string> preselected;  // what the wizard picks at first
};

enum class GroupKind : uint8_t { Version, Fix, Variant, Duplicate };

// Two maps that belong together: the one to keep and the other one.
struct GroupRow {
  GroupKind kind = GroupKind::Version;
  int64_t keep_id = 0;
  std::string keep_name, keep_filename;
  std::optional<std::string> keep_label;
  int64_t other_id = 0;
  std::string other_name, other_filename;
  std::optional<std::string> other_label;
  std::optional<std::string> variant_label;
  bool archive_original = false;
};

struct Analysis {
  uint64_t map_count = 0;  // installed maps
  std::vector<NameRow> names;
  std::vector<CategoryRow> categories;
  std::vector<GroupRow> groups;
  bool first_playlist = false;
};

// The whole analysis; the first failing read ends it with that error and no
// partial lists.
Result<Analysis> cleanup_analysis(db::Db& db);

// The record as the interface reads it: keys in the documented order.
std::string analysis_json(const Analysis& a);
// "version", "fix", "variant", "duplicate".
const char* group_kind_text(GroupKind k);

// Whether `text` (normalised, as whole words) occurs in the file name: in
// its words, in its letters with "_" and spaces taken out, or in the name
// part the parser finds without categories. An empty text never does.
bool text_in_filename(std::string_view text, std::string_view file_name);

// The normalised words of `text` that can make two names similar: at least
// three bytes, not only digits, and no stop word.
std::vector<std::string> significant_words(std::string_view text);

}  // namespace vantrel::cleanup
