#pragma once
// Reading the rows of the library query: the full row of a record, and the
// few columns of the others that one record's derivation needs.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/result.hpp"
#include "db/db.hpp"
#include "db/map_record.hpp"
#include "naming/category_hint.hpp"

namespace vantrel::db {

using OptView = std::optional<std::string_view>;
inline OptView view(const std::optional<std::string>& s) { return s ? OptView(*s) : std::nullopt; }

// The status a stored text names; none for any other text.
std::optional<MapStatus> status_of(std::string_view t);

// The columns of every other map that one map's record depends on: its
// place in the list order, its category (which a variant inherits) and the
// parts of its in-game name. Reading only these spares a single-map read the
// texts, tags and sub-selects of the whole library.
inline constexpr std::string_view kNameQuery =
    "SELECT id, filename, display_name, game_mode, creator, version, category_source, variant_label, variant_of, "
    "category_hint, pubg_prefix FROM maps";

// One row of kNameQuery → the record's name fields and own category; `hint`
// is the stored category hint.
Status name_fields_from_row(Stmt& st, const naming::CategoryIndex& index, MapRecord& m,
                            std::optional<std::string>& hint);

// Reads the rows in list order: every row in full, or with `only` that
// map's row in full and the others by their name fields. `dismissed` gets
// the ids whose variant hint was dismissed (among the rows read in full).
Status read_rows(Conn& c, const naming::CategoryIndex& index, std::optional<int64_t> only,
                 std::vector<MapRecord>& maps, std::unordered_set<int64_t>& dismissed);

// One map's record as the library query derives it, from its own rows (and
// its base's category row) alone: everything but what needs the whole
// library, its in-game name, its proposed file name and its variant
// suggestion, which stay empty. None for an id without map. For steps that
// look at a few maps each, so that their cost does not grow with the
// library.
Result<std::optional<MapRecord>> read_map_record(Conn& c, int64_t map_id);

// One map's tags as the record reads them; none for an id without map. For
// callers that need only the tags of a few maps, not their whole records.
Result<std::optional<std::vector<std::string>>> map_tags(Conn& c, int64_t map_id);
// The full rows of the maps `ids` (in no particular order; ids without map
// are left out), as `read_rows` reads them.
Status read_full_rows(Conn& c, const naming::CategoryIndex& index, const std::vector<int64_t>& ids,
                      std::vector<MapRecord>& maps, std::unordered_set<int64_t>& dismissed);

}  // namespace vantrel::db
