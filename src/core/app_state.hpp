#pragma once
// The two records the setup step registers: the start-up state (always) and
// the application state (only when the catalog opened). Both live until the
// process ends; commands reach them through the bridge, never by a global.
//
// The catalog is only forward-declared here so that this foundation header
// does not pull in src/db.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "core/ordering.hpp"
#include "platform/file_lock.hpp"

namespace vantrel::db {
class Db;
}
namespace vantrel::inbox {
struct InfoFileCache;
}

namespace vantrel {

enum class StartupProblemKind { TooNew, Failed, MoveFailed };

// "tooNew", "failed", "moveFailed": the `kind` the interface receives.
inline const char* startup_problem_kind_name(StartupProblemKind kind) {
  switch (kind) {
    case StartupProblemKind::TooNew: return "tooNew";
    case StartupProblemKind::MoveFailed: return "moveFailed";
    case StartupProblemKind::Failed: break;
  }
  return "failed";
}

// Why the program cannot work with its data.
struct StartupProblem {
  StartupProblemKind kind = StartupProblemKind::Failed;
  std::string db_path;  // the path the problem concerns, as text
  std::string detail;   // the error's display text
};

struct StartupState {
  // What `reveal_database` shows: the problem's path, or the catalog file.
  std::filesystem::path reveal_path;
  std::optional<StartupProblem> problem;
};

// Hashes of inbox files by path, valid while size and modification time
// stay the same; entries of files no longer listed are dropped after each
// listing. Owned by the inbox listing.
struct InboxHashCache {
  struct Entry {
    std::string hash;
    uint64_t size = 0;
    int64_t modified_ms = 0;
  };
  std::mutex mutex;
  std::map<std::string, Entry> by_path;
  // Map files whose names are not UTF-8, by their path's bytes: the listing
  // leaves each out with one warning, not one per poll.
  std::set<std::string> warned_names;
  // What the listing derives from the catalog (the library's names parsed
  // and indexed, inbox/listing.cpp), kept for one catalog generation so
  // that a poll with nothing changed parses nothing.
  std::shared_ptr<const void> knowledge;
  uint64_t knowledge_generation = 0;
};

// One Steam screenshot of a listing: where its picture and thumbnail lie,
// its size (1 B to 20 MiB) and when it was taken, in local time.
struct SteamShot {
  std::filesystem::path path;
  std::optional<std::filesystem::path> thumbnail;
  uint64_t size = 0;
  ordering::ShotTime taken;
};

// The Steam screenshots of the last successful listing, by the id the
// listing gave the interface, so that the interface never sends a path.
// Replaced whole by `list_steam_screenshots`, read by `get_steam_preview`,
// copied by `add_steam_screenshots`. The lock is held only for a lookup, a
// copy or the swap, never together with another lock.
struct SteamShots {
  std::mutex mutex;
  std::map<std::string, SteamShot> by_id;
};

// The application state every command with `state` takes. Not copyable; it is
// held by the bridge's registry (or a test) for as long as commands run, so a
// blocking section may keep a reference to it.
struct AppState {
  AppState() = default;
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  std::filesystem::path downloads_dir;  // the inbox's default folder
  std::filesystem::path data_dir;       // the folder of "catalog.db"

  // One connection behind its own lock; each operation locks for itself.
  std::shared_ptr<db::Db> db;
  // The data folder held shared for the program's life, so that another
  // start completes no restore under it (none when the lock file could not
  // be opened).
  std::optional<platform::FileLock> data_folder_hold;

  InboxHashCache inbox_hash_cache;
  // The inbox's parsed info files (its own type, made when first used).
  std::shared_ptr<inbox::InfoFileCache> inbox_info_cache;
  SteamShots steam_shots;

  // Work locks without data. Order: a work lock first, then the connection
  // lock per operation; never the other way round.
  std::mutex library_lock;  // work on the library's files and rows
  std::mutex picture_lock;  // changes to a map's pictures
};

}  // namespace vantrel
