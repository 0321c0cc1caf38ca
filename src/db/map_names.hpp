#pragma once
// The stem and in-game names of the library's records: the stem rule
// prepared once per map, the in-game names over the whole library, and the
// name a record is proposed to carry.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/result.hpp"
#include "db/db.hpp"
#include "db/map_record.hpp"
#include "db/map_rows.hpp"
#include "naming/categories.hpp"
#include "naming/in_game_names.hpp"

namespace vantrel::db {

// What the stem rule needs of a map apart from the parts that a naming
// level may leave out: worked out once per map and load, so that the
// in-game naming passes only assemble parts.
struct StemPrep {
  std::string_view name;  // display name without list number; empty: none usable
  bool carried = false;   // the name already begins with the category
  std::optional<std::string> file_tag;  // variant part of the file name
  // The name's own trailing "[...]", lower-cased: a tag the name ends with
  // already is not added again, so renaming by the proposal settles.
  std::optional<std::string> name_tag;
};

// The stem rule from a prepared map; category, version and creator absent
// when left out. Without a usable display name: `current` unchanged.
std::string compose_stem(const StemPrep& p, std::string_view current, OptView category, OptView version,
                         OptView creator, OptView variant_label);

// The prepared stem rule of each record, beside it.
std::vector<StemPrep> prep_stems(const std::vector<MapRecord>& maps, const naming::KeywordTable& table);
// Every record's stem, from its prepared rule; returns the rules, for the
// in-game names.
std::vector<StemPrep> stems_of(std::vector<MapRecord>& maps, const naming::KeywordTable& table);

// Lower-cased stored file names of the archived version files.
Result<naming::StoredNames> stored_version_names(Conn& c);

// In-game names of records the caller keeps as they are, named together with
// further requests that are no maps yet (`added`); `taken` names count as
// taken.
std::unordered_map<int64_t, std::string> in_game_names_of(const std::vector<MapRecord>& maps,
                                                          const std::vector<naming::NameRequest>& added,
                                                          const naming::KeywordTable& table,
                                                          const naming::NamingOptions& options,
                                                          const naming::StoredNames& taken);
// The same for the records of a load, which lend their file names to the
// requests meanwhile.
std::unordered_map<int64_t, std::string> in_game_names_lending(std::vector<MapRecord>& maps,
                                                               const std::vector<StemPrep>& preps,
                                                               const naming::NamingOptions& options,
                                                               const naming::StoredNames& stored);

// The lower-cased names each record can carry at any level of the in-game
// naming (naming::level_names), beside the records.
std::vector<std::vector<std::string>> level_names_of(const std::vector<const MapRecord*>& maps,
                                                     const naming::KeywordTable& table,
                                                     const naming::NamingOptions& options);

// The file name the record is proposed to carry where its status puts it.
void propose(MapRecord& m);

}  // namespace vantrel::db
