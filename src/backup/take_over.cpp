// Whether a take-over is due, and the attempt under the move lock.
#include <cerrno>

#include "backup/data_move.hpp"
#include "backup/move_support.hpp"
#include "core/folders.hpp"
#include "core/io.hpp"
#include "core/logging.hpp"
#include "platform/file_lock.hpp"

namespace vantrel::data_move {

namespace {

// The web view keeps its local storage in this folder of its profile; the
// copy waits under the profile's name + ".moving" until it is complete.
constexpr std::string_view kLocalStorage = "localstorage";
constexpr std::string_view kLockName = "LOCK";

bool regular_file(const fs::path& p) { return platform::is_regular_file_nofollow(p); }

fs::path catalog_of(const fs::path& folder) { return folders::catalog_path(folder); }

// Copies the earlier profile's local storage while this program's profile
// does not exist yet. True when it was carried; false when the profile
// exists already (its own settings win).
Result<bool> carry_local_storage(const WebviewFolders& webview) {
  const fs::path profile = webview.target / folders::kWebviewProfileDir;
  VT_TRY_ASSIGN(auto present, look(profile));
  if (present) return false;
  fs::path staged = webview.target / (std::string(folders::kWebviewProfileDir) + ".moving");
  VT_TRY(remove_dir_all_retrying(staged));
  VT_TRY(copy_tree(webview_local_storage_dir(webview.source), staged / kLocalStorage,
                   [](std::string_view name) { return name != kLockName; }));
  VT_TRY(rename_retrying(staged, profile));
  VT_TRY(io::fsync_dir(webview.target));
  return true;
}

// A failure here costs the user only the interface's view settings, so it
// is noted and the take-over goes on.
void carry_webview(const WebviewFolders& webview, std::vector<std::string>& notes) {
  auto carried = carry_local_storage(webview);
  if (!carried) {
    const std::string text = carried.error().display();
    log::warn(kLogTarget, "Einstellungen der WebView nicht übernommen: {}", text);
    notes.push_back("Einstellungen der Oberfläche nicht übernommen: " + text);
  } else if (*carried) {
    notes.push_back("Einstellungen der Oberfläche übernommen.");
  }
}

// Under the lock: the web view's storage, then the check again (another
// start may have finished the take-over meanwhile) and the move.
Result<MoveOutcome> move_locked(const fs::path& data_dir, const fs::path& earlier,
                                const std::optional<WebviewFolders>& webview, bool carry) {
  std::vector<std::string> notes;
  if (carry) carry_webview(*webview, notes);
  VT_TRY_ASSIGN(bool due, check_target(data_dir, earlier));
  if (!due) return MoveOutcome::not_needed();
  VT_TRY_ASSIGN(uint64_t rewritten, move_data(data_dir, earlier, notes));
  return MoveOutcome::moved(rewritten);
}

}  // namespace

std::array<fs::path, 2> earlier_folders(const fs::path& data_dir) {
  const fs::path parent = folders::sibling_with_suffix(data_dir, "").parent_path();
  return {parent / std::string(folders::kFormerAppIds[0]), parent / std::string(folders::kFormerAppIds[1])};
}

fs::path earlier_data_folder(const fs::path& data_dir) {
  const auto candidates = earlier_folders(data_dir);
  for (const auto& e : candidates) {
    if (!regular_file(catalog_of(e))) continue;
    if (regular_file(e / kMovedFromFile)) return e;
    auto n = count_maps(catalog_of(e), CatalogPlace::Earlier);
    if (!n || *n > 0) return e;
  }
  for (const auto& e : candidates) {
    if (regular_file(catalog_of(e))) return e;
  }
  return candidates[0];
}

fs::path webview_local_storage_dir(const fs::path& folder) {
  return folder / folders::kWebviewProfileDir / kLocalStorage;
}

WebviewFolders webview_folders(const fs::path& local_base, const fs::path& earlier) {
  std::vector<fs::path> candidates;
  if (const fs::path name = earlier.lexically_normal().filename(); !name.empty())
    candidates.push_back(local_base / name);
  for (auto id : folders::kFormerAppIds) candidates.push_back(local_base / std::string(id));
  WebviewFolders out{local_base / std::string(folders::kFormerAppIds[0]), local_base / std::string(folders::kAppId)};
  for (const auto& c : candidates) {
    if (platform::is_dir_nofollow(webview_local_storage_dir(c))) {
      out.source = c;
      break;
    }
  }
  return out;
}

Result<bool> check_target(const fs::path& data_dir, const fs::path& earlier) {
  // A prepared restore is completed (or discarded) first.
  if (regular_file(folders::restoring_dir(data_dir) / "READY")) return false;
  VT_TRY_ASSIGN(auto note, look(data_dir / kMovedFromFile));
  VT_TRY_ASSIGN(auto catalog, look(catalog_of(data_dir)));
  if (note && catalog) return false;  // taken over before
  VT_TRY_ASSIGN(auto source, look(catalog_of(earlier)));
  if (!source || *source != fs::file_type::regular) return false;
  if (!catalog) return true;
  // A count that fails keeps the data folder's catalog and counts the
  // earlier one as worth taking: neither side loses anything then.
  auto own = count_maps(catalog_of(data_dir), CatalogPlace::Own);
  if (!own || *own > 0) return false;
  auto theirs = count_maps(catalog_of(earlier), CatalogPlace::Earlier);
  return !theirs || *theirs > 0;
}

Result<MoveOutcome> move_if_needed(const fs::path& data_dir, const fs::path& earlier,
                                   const std::optional<WebviewFolders>& webview) {
  const bool carry = webview && platform::is_dir_nofollow(webview_local_storage_dir(webview->source));
  bool webview_due = false;
  if (carry) {
    VT_TRY_ASSIGN(auto profile, look(webview->target / folders::kWebviewProfileDir));
    webview_due = !profile;
  }
  if (!webview_due) {
    VT_TRY_ASSIGN(bool due, check_target(data_dir, earlier));
    // Ordinary starts end here and never touch the lock file.
    if (!due) return MoveOutcome::not_needed();
  }

  const fs::path lock_path = move_lock_path(data_dir);
  VT_TRY(io::create_folders(lock_path.parent_path()));
  auto lock = platform::lock_file(lock_path, /*wait=*/false);
  if (!lock) {
    if (lock.error().code == EWOULDBLOCK) return MoveOutcome::busy();
    return io::from_platform(std::move(lock).error());
  }
  auto outcome = move_locked(data_dir, earlier, webview, carry);
  // After an error the file stays; closed, it stops no later start.
  if (outcome) lock->release_and_remove();
  return outcome;
}

}  // namespace vantrel::data_move
