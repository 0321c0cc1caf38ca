#pragma once
// Game placement: the game loads every .pugc file directly in its UGC folder.
// The engine decides where every installed map lies (the UGC folder or
// `_Standby`) and under which name (an in-game number in front for numbered
// maps), and moves files so that the folder matches the selection.
//
//   plan        works out targets without touching a file or a row
//   align       carries out the plan of the stored selection, in passes
//   resync      align, except that a selection emptying the game is left alone
//   with_resync wraps a change: re-aligns afterwards only when the folder was
//               aligned before, logs re-sync trouble and returns the change's result
//
// Every move goes through files::move_noreplace: a file that appears at a
// target between the test and the move is never replaced; the map is reported
// like one whose target is taken. Moves are recorded in the catalog in
// batches, one transaction each, after the folders are synced; a name that a
// move of the batch gave up is reused only after the batch is written, so no
// row ever names a file that another map's move put there. A crash before a
// batch is written leaves its files at their new places, which the next
// library scan recognises by their hashes.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "db/map_record.hpp"

namespace vantrel::db {
class Conn;
class Db;
}

namespace vantrel::placement {

inline constexpr const char* kStandby = "_Standby";
inline constexpr const char* kArchive = "_Archive";
inline constexpr const char* kTrash = "_Trash";

// A map that placement could not place.
struct SkippedMap {
  int64_t id = 0;
  std::string filename;  // the map's present file name
  std::string reason;    // in the current language
  bool operator==(const SkippedMap&) const = default;
};

struct PlanEntry {
  std::string filename;               // target file name
  std::optional<std::string> prefix;  // target in-game prefix
  int64_t map_id = 0;
  bool standby = false;               // target folder: `_Standby` or the UGC folder
};

// What the engine needs of a map record.
struct PlacedMap {
  int64_t id = 0;
  std::string filename;
  std::optional<std::string> game_mode;
  db::MapStatus status = db::MapStatus::Installed;
  bool standby = false;
  std::optional<std::string> pubg_prefix;
};

struct Plan {
  std::vector<PlanEntry> entries;  // ascending map id
  std::vector<SkippedMap> skipped;
  std::vector<std::string> missing;           // installed maps without their file, library order
  std::vector<std::string> archived_members;  // archived members of the selected playlist
  std::unordered_map<int64_t, PlacedMap> maps;
  bool is_categories = false;

  bool any_in_game() const;
  // At least one entry or skipped map, and no entry in the game.
  bool empties_game() const;
};

struct AlignOutcome {
  uint64_t moved = 0;
  std::vector<SkippedMap> skipped;
};

// The in-game prefix of number `k` with width `w` ("07 ", "007 ").
std::string prefix_for(int64_t k, int width);

// Whether an entry differs from its map (folder, name byte by byte, prefix).
bool differs(const PlanEntry& e, const PlacedMap& m);
// Every entry that differs from its map, with the map, in entry order.
std::vector<std::pair<const PlanEntry*, const PlacedMap*>> differences(const Plan& plan);

// The folder a map's file lies in by its status and standby flag; none for a
// wish-list map.
std::optional<std::filesystem::path> status_folder(const std::filesystem::path& ugc, db::MapStatus status,
                                                    bool standby);

// The status folder `ugc / sub` (kStandby, kArchive, kTrash), checked before
// a command lists it or takes files from it: a missing one holds nothing and
// passes; anything else in its place that is no real folder (a symbolic
// link, a file) is refused with "„…“ ist kein Ordner.", never followed, so
// no command reaches files outside the UGC folder through it.
Result<std::filesystem::path> checked_status_folder(const std::filesystem::path& ugc, std::string_view sub);
// All three, for the scan and its recoveries, which list every one.
Status check_status_folders(const std::filesystem::path& ugc);

// Lower-cased names of a folder's entries (names that are not valid UTF-8
// left out); a folder that cannot be read gives the empty set. Kept while
// the folder's modification time stays, as the plan's listings are.
std::shared_ptr<const std::unordered_set<std::string>> folder_names(const std::filesystem::path& folder);

// `selection` none: the stored selection.
Result<Plan> plan(db::Db& db, const std::filesystem::path& ugc,
                  const std::optional<db::PubgSelection>& selection = std::nullopt);

bool is_aligned(db::Db& db, const std::filesystem::path& ugc);
Result<AlignOutcome> align(db::Db& db, const std::filesystem::path& ugc);
Result<AlignOutcome> resync(db::Db& db, const std::filesystem::path& ugc);

// Stores a new selection and aligns the folder to it (the caller holds the
// library lock). The plan of `selection` is the guard: when it would empty
// the game, the refusal is returned and nothing is stored. Else `store`
// writes the selection, and the align carries out that same plan when the
// catalog saw no write but the store's since planning began and now holds
// that selection; otherwise it plans afresh, like `align`.
Result<AlignOutcome> store_and_align(db::Db& db, const std::filesystem::path& ugc, const db::PubgSelection& selection,
                                     const std::function<Status(db::Conn&)>& store);

// The refusal when no map would stay in the game (categories or playlist text).
Error empty_game_error(bool categories);

// What a plan would do to the folder, for the confirmation before a selection.
struct PlacementPreview {
  uint64_t in_pubg = 0;
  uint64_t to_pubg = 0;
  uint64_t to_standby = 0;
  uint64_t renumbered = 0;
  uint64_t changes = 0;
  std::vector<std::string> missing;
  std::vector<std::string> archived_members;
  bool empty_pubg = false;
  uint64_t parked = 0;
  std::vector<std::string> numbered;  // target names of the numbered entries, in number order
  uint64_t ahead = 0;  // unnumbered maps in the game that the game lists before the last numbered one
};
PlacementPreview preview(const Plan& plan);

// The step after a successful change inside `with_resync`: re-sync when the
// folder was aligned before, else only the info line.
void after_change(db::Db& db, const std::filesystem::path& ugc, bool was_aligned);

// Runs `change` (the caller holds the library lock) and keeps an aligned folder
// aligned afterwards. Re-sync failures and skips are logged, never returned; a
// failed change is returned as it is, with nothing else done.
template <class F>
auto with_resync(db::Db& db, const std::filesystem::path& ugc, F&& change) -> decltype(change()) {
  bool aligned = is_aligned(db, ugc);
  auto result = change();
  if (!result) return result;
  after_change(db, ugc, aligned);
  return result;
}

}  // namespace vantrel::placement
