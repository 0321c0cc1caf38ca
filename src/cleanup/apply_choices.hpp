#pragma once
// The names and categories steps of the tidy-up: the user's chosen name
// fields or picked categories are written, each map's file renamed to
// match, and a map whose file keeps its name is put back exactly as it was.
// Every apply is one command of the current pass (pass.hpp), so the steps of
// one wizard run are undone together.
//
// The caller holds the library lock; each catalog step takes the connection
// lock for itself, and the renames run between them.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cleanup/rename_by_scheme.hpp"
#include "core/result.hpp"

namespace vantrel::db {
class Db;
}

namespace vantrel::cleanup {

struct NameChoice {
  int64_t map_id = 0;
  std::string display_name;
  std::optional<std::string> version;  // none or blank: cleared
  std::optional<std::string> creator;  // none or blank: cleared
};

struct CategoryPick {
  int64_t map_id = 0;
  std::string category;  // the name of an existing category
};

// The file name each chosen map would get with its choice, in choice order
// (a map chosen twice once, with its last choice); maps that are gone are
// left out. Changes nothing; no library lock needed.
Result<std::vector<std::pair<int64_t, std::string>>> preview_name_choices(db::Db& db,
                                                                          const std::vector<NameChoice>& choices);

// One result per choice (pick) whose map exists, in choice order. A failed
// catalog write ends the work there with its error: the choices before it
// keep their fields, unrenamed, and their entries, so an undo restores them.
// The pass ends in every case; its own error replaces the result.
Result<std::vector<ItemResult>> apply_name_choices(db::Db& db, const std::filesystem::path& ugc,
                                                   const std::vector<NameChoice>& choices, bool new_pass);
// The same for categories; an unknown name ends the work with
// "Unknown category “{}”.".
Result<std::vector<ItemResult>> apply_category_picks(db::Db& db, const std::filesystem::path& ugc,
                                                     const std::vector<CategoryPick>& picks, bool new_pass);

}  // namespace vantrel::cleanup
