#pragma once
// Taking over the data that earlier releases kept under their own
// identifiers (folders::kFormerAppIds): once, at start, while the current
// data folder holds nothing worth keeping yet. The earlier folder is only
// read, so a take-over that fails leaves the user's data complete there and
// is tried again at the next start. Whether one is due is decided afresh
// from what the folders hold; nothing else records it.
//
// Runs on the start-up thread before the catalog is opened. One lock file
// beside the data folder serialises the take-over between processes, and a
// start that meets it held ends quietly (`Busy`).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace vantrel::data_move {

namespace fs = std::filesystem;

inline constexpr std::string_view kMovedFromFile = "MOVED-FROM.txt";

// ---- Choosing what to take over (take_over.cpp) ---------------------------

struct MoveOutcome {
  enum class Kind {
    NotNeeded,  // nothing taken over (also when only the web view's storage was carried)
    Moved,      // the data were taken over
    Busy,       // another start holds the move lock
  };
  Kind kind = Kind::NotNeeded;
  uint64_t rewritten = 0;  // Moved: the stored picture paths pointed into the data folder

  static MoveOutcome not_needed() { return {}; }
  static MoveOutcome moved(uint64_t n) { return {Kind::Moved, n}; }
  static MoveOutcome busy() { return {Kind::Busy, 0}; }
};

// The earlier folder to take over from: of the data folder's siblings named
// by the earlier identifiers, the first whose catalog is a regular file and
// which either received a take-over itself (its own MOVED-FROM.txt) or holds
// maps (or cannot be counted); else the first with a catalog; else the first.
// Always a path, whether or not it exists. Reads only.
fs::path earlier_data_folder(const fs::path& data_dir);

// Where the web view of the profile folder `folder` keeps its local storage.
fs::path webview_local_storage_dir(const fs::path& folder);

// The web view's profile to carry over (under an earlier identifier) and the
// one of this program.
struct WebviewFolders {
  fs::path source;
  fs::path target;
};
// Under the local application data `local_base`: the first of the folders
// named by the earlier folder's last component, the first and the second
// earlier identifier whose local storage is a folder, else the first earlier
// identifier's; the target is the one named by this program's identifier.
WebviewFolders webview_folders(const fs::path& local_base, const fs::path& earlier);

// Where a catalog lies decides how it may be opened to count it.
enum class CatalogPlace {
  Own,      // the data folder: SQLite may leave its side files beside it
  Earlier,  // an earlier folder, which is never changed
};
// The rows of `maps` (0 without that table), read through a read-only
// connection without migrations. A missing file fails to open. An earlier
// catalog is opened so that nothing is written beside it; while it has an
// unmerged write-ahead log, only a count above 0 can be given, else it fails.
Result<uint64_t> count_maps(const fs::path& catalog, CatalogPlace place);

// Whether the take-over is due: no prepared restore waits, the data folder
// was not taken over before, the earlier catalog is a regular file, and the
// data folder has no catalog or an empty one while the earlier one has maps
// (a count that fails counts as not empty on both sides). A file-system
// failure other than "not found" is an Io error.
Result<bool> check_target(const fs::path& data_dir, const fs::path& earlier);

// One take-over attempt: with `webview`, the web view's local storage is
// carried first while this program's profile has none. The lock is taken
// only when something looks due, and the check is repeated under it. After
// `NotNeeded` or `Moved` the lock file is removed; after an error it stays
// (it holds no lock once closed).
Result<MoveOutcome> move_if_needed(const fs::path& data_dir, const fs::path& earlier,
                                   const std::optional<WebviewFolders>& webview);

// ---- Moving the data in (move_data.cpp, tree_ops.cpp, earlier_catalog.cpp)

// The staging folder beside the data folder (its name + ".moving") and the
// move lock file (+ ".moving.lock").
fs::path moving_dir(const fs::path& data_dir);
fs::path move_lock_path(const fs::path& data_dir);

// The whole move: the earlier folder copied into the staging folder (made
// durable before anything of it is put in place), the stored picture paths
// rewritten there, the staged entries put in place (catalog.db last, its
// folders synced before it) and MOVED-FROM.txt written through a temporary
// name. The number of stored paths rewritten.
Result<uint64_t> move_data(const fs::path& data_dir, const fs::path& earlier, const std::vector<std::string>& notes);

// Which entry names a copy takes (the whole name, letter case included).
using KeepName = std::function<bool(std::string_view name)>;
// Copies the folder `from` into `to` (created with its parents): folders
// recursively, regular files byte for byte; links and anything that is
// neither folder nor file are skipped with a warning. `to` must be a folder
// of our own that nobody else reads until it is complete: when the copy
// returns, every file and folder of it is durable (one sync of its file
// system). The first error ends the copy; what was copied stays.
Status copy_tree(const fs::path& from, const fs::path& to, const KeepName& keep);

// A rename that never replaces, and the recursive delete of a folder (a
// missing one is no failure), each tried up to five times 200 ms apart while
// a file is in use (EBUSY, ETXTBSY); every other error fails at once.
Status rename_retrying(const fs::path& from, const fs::path& to);
Status remove_dir_all_retrying(const fs::path& folder);

// Renames the data folder's catalog and its side files to the set-aside name
// ("catalog.db.empty-" + the local time "%Y%m%d-%H%M%S", the side files with
// their suffix after it); that name, or nothing without a catalog.
Result<std::optional<std::string>> set_aside_empty_catalog(const fs::path& data_dir);

// What a merge into an existing data folder found and changed.
struct MergeLog {
  std::vector<std::string> kept;   // entries that existed and stayed, full paths in the order found
  std::vector<fs::path> received;  // folders that got an entry renamed into them, to be fsynced
};
// Puts `from` in place at `to`: renamed where `to` is free, merged entry by
// entry where both are folders, otherwise `to` stays (logged and kept).
Status merge_entry(const fs::path& from, const fs::path& to, MergeLog& log);

// What the note MOVED-FROM.txt tells.
struct MovedFromFacts {
  fs::path earlier;
  uint64_t rewritten = 0;
  std::vector<std::string> kept;
  std::optional<std::string> set_aside;
  std::vector<std::string> notes;
};
// The note's bytes for `local_time` ("%Y-%m-%d %H:%M"): German, UTF-8 with a
// byte-order mark, CR LF line ends and one final CR LF.
std::string moved_from_text(const MovedFromFacts& facts, std::string_view local_time);
// Writes the note into the data folder through a temporary name (replacing
// an older one).
Status write_moved_from(const fs::path& data_dir, const MovedFromFacts& facts);

// Rewrites the stored picture paths of the catalog at `catalog` (the staged
// copy) that begin with one of `old_folders` and "/" to begin with
// `data_dir` and "/"; the number of rows changed. Leaves the catalog in
// rollback-journal mode, so that it is one self-contained file.
Result<uint64_t> rewrite_picture_paths(const fs::path& catalog, const std::vector<fs::path>& old_folders,
                                       const fs::path& data_dir);

}  // namespace vantrel::data_move
