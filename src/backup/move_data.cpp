// Moving an earlier folder's data into the data folder: copied into a
// staging folder beside it, the stored picture paths rewritten there, then
// put in place with catalog.db last, so that the data folder holds a
// taken-over catalog only once everything else of the staging folder is in.
// The earlier folder is only read.
#include <algorithm>
#include <ctime>

#include "backup/data_move.hpp"
#include "backup/move_support.hpp"
#include "core/folders.hpp"
#include "core/io.hpp"
#include "core/logging.hpp"
#include "core/ordering.hpp"
#include "db/db.hpp"

namespace vantrel::data_move {

namespace {

std::string local_time(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  if (std::strftime(buf, sizeof buf, format, &local) == 0) return {};
  return buf;
}

// The old folders whose paths the catalog may store: the earlier folder,
// then both earlier identifiers' folders (a catalog that was taken over once
// before still names the first one's pictures).
std::vector<fs::path> old_folders(const fs::path& data_dir, const fs::path& earlier) {
  std::vector<fs::path> out{earlier};
  for (const auto& folder : earlier_folders(data_dir)) {
    if (folder.lexically_normal() != earlier.lexically_normal()) out.push_back(folder);
  }
  return out;
}

// A renamed entry is durable once its folder is fsynced.
Status rename_into(const fs::path& from, const fs::path& to, MergeLog& log) {
  VT_TRY(rename_retrying(from, to));
  fs::path parent = to.parent_path();
  if (std::find(log.received.begin(), log.received.end(), parent) == log.received.end()) log.received.push_back(parent);
  return {};
}

Status fsync_received(MergeLog& log) {
  for (const auto& folder : log.received) VT_TRY(io::fsync_dir(folder));
  log.received.clear();
  return {};
}

// Into a data folder that already exists: entry by entry, catalog.db last.
Status merge_staged(const fs::path& staged, const fs::path& data_dir, MergeLog& log) {
  VT_TRY_ASSIGN(auto names, io::list_names(staged));
  ordering::stable_sort(names,
                        [](const std::string& a, const std::string& b) { return ordering::catalog_last_less(a, b); });
  for (const auto& name : names) {
    // Everything else must be durable before the catalog that names it is.
    if (name == folders::kCatalogFile) VT_TRY(fsync_received(log));
    VT_TRY(merge_entry(staged / name, data_dir / name, log));
  }
  VT_TRY(fsync_received(log));
  return remove_dir_all_retrying(staged);
}

}  // namespace

fs::path moving_dir(const fs::path& data_dir) { return folders::sibling_with_suffix(data_dir, ".moving"); }
fs::path move_lock_path(const fs::path& data_dir) { return folders::sibling_with_suffix(data_dir, ".moving.lock"); }

Result<std::optional<std::string>> set_aside_empty_catalog(const fs::path& data_dir) {
  const fs::path catalog = folders::catalog_path(data_dir);
  VT_TRY_ASSIGN(auto present, look(catalog));
  if (!present) return std::optional<std::string>{};
  const std::string name = std::string(folders::kCatalogFile) + ".empty-" + local_time("%Y%m%d-%H%M%S");
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    fs::path side = catalog;
    side += suffix;
    VT_TRY_ASSIGN(auto side_present, look(side));
    if (side_present) VT_TRY(rename_retrying(side, data_dir / (name + suffix)));
  }
  VT_TRY(rename_retrying(catalog, data_dir / name));
  VT_TRY(io::fsync_dir(data_dir));
  return std::optional<std::string>{name};
}

Status merge_entry(const fs::path& from, const fs::path& to, MergeLog& log) {
  auto to_type = look(to);
  if (to_type && !*to_type) return rename_into(from, to, log);
  if (is_kind(to_type, fs::file_type::directory) && is_kind(look(from), fs::file_type::directory)) {
    VT_TRY_ASSIGN(auto names, io::list_names(from));
    for (const auto& name : names) VT_TRY(merge_entry(from / name, to / name, log));
    return {};  // the emptied folder goes with the staging folder
  }
  // A file in both, a file against a folder, or one that cannot be looked
  // at: the data folder's own entry wins.
  log::warn(kLogTarget, "Umzug: {} gibt es schon, bleibt", to.string());
  log.kept.push_back(to.string());
  return {};
}

std::string moved_from_text(const MovedFromFacts& facts, std::string_view local_time) {
  std::vector<std::string> lines;
  lines.push_back("Vantrel hat diese Daten am " + std::string(local_time) + " aus");
  lines.push_back(facts.earlier.string());
  lines.push_back("übernommen (neue App-Kennung " + std::string(folders::kAppId) + ").");
  lines.push_back(std::to_string(facts.rewritten) + " Bildpfade auf den neuen Ordner umgestellt.");
  if (facts.set_aside)
    lines.push_back("Die leere Datenbank, die hier schon lag, heißt jetzt " + *facts.set_aside + ".");
  if (!facts.kept.empty()) {
    lines.push_back("Diese Dateien gab es hier schon, sie blieben unverändert:");
    for (const auto& k : facts.kept) lines.push_back("  " + k);
  }
  for (const auto& n : facts.notes) lines.push_back(n);
  lines.push_back("Der alte Ordner blieb als Sicherung stehen und kann gelöscht werden, sobald alles passt.");
  std::string out = "\xEF\xBB\xBF";
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

Status write_moved_from(const fs::path& data_dir, const MovedFromFacts& facts) {
  return io::write_file_atomic(data_dir / kMovedFromFile, moved_from_text(facts, local_time("%Y-%m-%d %H:%M")));
}

Result<uint64_t> move_data(const fs::path& data_dir, const fs::path& earlier, const std::vector<std::string>& notes) {
  const fs::path staged = moving_dir(data_dir);
  // A staging folder left by an interrupted move is stale: the earlier
  // folder is copied afresh.
  VT_TRY(remove_dir_all_retrying(staged));
  // The catalog's open lock is a file of the earlier program's runs, not of
  // its data: the data folder has its own.
  const std::string open_lock = std::string(folders::kCatalogFile) + db::Db::kOpenLockSuffix;
  VT_TRY(copy_tree(earlier, staged,
                   [&](std::string_view name) { return name != kMovedFromFile && name != open_lock; }));
  VT_TRY_ASSIGN(uint64_t rewritten,
                rewrite_picture_paths(folders::catalog_path(staged), old_folders(data_dir, earlier), data_dir));
  // SQLite synced the rewrite; its log files are gone from the folder.
  VT_TRY(io::fsync_dir(staged));

  MovedFromFacts facts{earlier, rewritten, {}, std::nullopt, notes};
  VT_TRY_ASSIGN(auto data_present, look(data_dir));
  if (!data_present) {
    VT_TRY(rename_retrying(staged, data_dir));
    VT_TRY(io::fsync_dir(staged.parent_path()));
  } else {
    VT_TRY_ASSIGN(facts.set_aside, set_aside_empty_catalog(data_dir));
    MergeLog log;
    VT_TRY(merge_staged(staged, data_dir, log));
    facts.kept = std::move(log.kept);
  }
  VT_TRY(write_moved_from(data_dir, facts));
  return rewritten;
}

}  // namespace vantrel::data_move
