#pragma once
// Variant links: the label rules and checks of a link and its write, the
// original a link reads, dismissing the variant suggestion, and the cleanup's
// record and restore of a map's naming, category and variant state.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/db.hpp"
#include "db/map_writes.hpp"

namespace vantrel::db {

inline constexpr std::size_t kMaxVariantLabelChars = 40;

struct VariantUpdate {
  std::string label;
  bool fix = false;
  std::optional<int64_t> of;
};

// A map's variant columns as a journal keeps them.
struct VariantState {
  std::optional<std::string> label;
  bool fix = false;
  std::optional<int64_t> of;
  std::optional<int64_t> base_version_id;
  bool hint_dismissed = false;
  bool operator==(const VariantState&) const = default;
};

// What a cleanup step left on a map, recorded right after the change: the
// undo compares it with the map's values to tell whether the user changed
// the map since. `manual_category` is Auto when the category was automatic.
struct Fields {
  std::optional<std::string> display_name;
  std::optional<std::string> version;
  std::optional<std::string> creator;
  CategoryChoice manual_category;
  std::optional<std::string> variant_label;
  std::optional<int64_t> variant_of;
  bool archived = false;
  bool operator==(const Fields&) const = default;
};

// One cleanup journal entry: what a map looked like before the cleanup
// changed its names, category or variant state.
struct Entry {
  int64_t map_id = 0;
  std::optional<std::string> display_name;
  std::optional<std::string> version;
  std::optional<std::string> creator;
  std::string filename;
  std::optional<std::string> category_hint;
  std::optional<std::string> pubg_prefix;
  CategoryChoice manual_category;  // Auto: not recorded (automatic); None; Set with the name
  std::optional<Fields> after;
  bool number_known = true;
  bool archived = false;
  std::optional<VariantState> variant;
  bool operator==(const Entry&) const = default;
};

struct VariantOriginal {
  std::string filename;
  std::optional<std::string> variant_label;
  std::optional<std::string> display_name;
  std::optional<std::string> creator;
};

// The trimmed label, or the first label rule it breaks.
Result<std::string> check_variant_label(std::string_view label);
// Label rules, link checks and, in one transaction, the link write; a new
// original also gives its display name, creator and current version.
Status set_map_variant(Conn& c, int64_t map_id, const VariantUpdate& update);
// The original's file name, label, display name and creator; a missing row
// is the Db error "Query returned no rows".
Result<VariantOriginal> variant_original(Conn& c, int64_t map_id);
// The maps whose `variant_of` is `base_id`, any status, in library order:
// read through the index on `variant_of`, not from the whole library.
Result<std::vector<int64_t>> variant_ids_of(Conn& c, int64_t base_id);
// Sets variant_hint_dismissed; an id without map changes nothing.
Status dismiss_variant_hint(Conn& c, int64_t map_id);

// Appends the new entries to the stored journal and stores it (the cleanup's
// journal code): nothing is stored when it fails.
using JournalAppend = std::function<Status(const std::vector<Entry>&)>;
// An entry per existing map, in id order given (missing ids passed over),
// then handed to `append`; nothing is written unless every map was read.
Result<std::vector<Entry>> record_journal_entries(Conn& c, const std::vector<int64_t>& map_ids,
                                                  const JournalAppend& append);
// Names, then the category choice (automatic when the named category is gone),
// then the variant columns (an original or base version that no longer exists
// becomes NULL). No transaction spans the three writes.
Status set_variant(Conn& c, const Entry& entry);

}  // namespace vantrel::db
