/*
 * Decides which folder is the inbox and serves the commands that report, store and open it. The
 * decision itself depends only on its four arguments; `inbox_folder` gathers them anew for each
 * call, so a changed setting counts from the next command on. The result is a list with exactly
 * one entry, though the membership tests walk it as a list of any length.
 */
#include "inbox/folders.hpp"

#include <sys/stat.h>

#include "core/folders.hpp"
#include "db/settings.hpp"
#include "platform/env.hpp"
#include "platform/text.hpp"

namespace vantrel::inbox {
namespace fs = std::filesystem;
namespace {

// `stat` follows links, so a link to a directory counts. Any failure, such as a parent that may
// not be searched, reads as false.
bool is_dir_following(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A trailing separator yields an empty last component: "/a/b/" gives "/", "a", "b", "" and so
// equals "/a/b". Links and ".." are not resolved.
bool same_components(const fs::path& a, const fs::path& b) {
  auto ai = a.begin(), bi = b.begin();
  for (;;) {
    while (ai != a.end() && ai->empty()) ++ai;
    while (bi != b.end() && bi->empty()) ++bi;
    // Equal only if both sides end together; "/a" is no match for "/a/b".
    if (ai == a.end() || bi == b.end()) return ai == a.end() && bi == b.end();
    if (*ai != *bi) return false;
    ++ai, ++bi;
  }
}

// A closed catalog, a failed read and an unset folder all come out as none, so resolution goes on
// with the other inputs.
std::optional<std::string> stored_folder(AppState& state) {
  if (!state.db) return std::nullopt;
  auto stored = db::inbox_folder_setting(*state.db);
  if (!stored) return std::nullopt;
  return std::move(stored).value();
}

}  // namespace

bool is_inbox_folder_as_written(const fs::path& parent, const std::vector<InboxFolder>& folders) {
  for (const auto& f : folders)
    if (same_components(parent, f.path)) return true;
  return false;
}

// `real` must be canonical already, as only the folders are resolved here. The error code overload
// keeps a missing folder from throwing.
bool is_inbox_folder_resolved(const fs::path& real, const std::vector<InboxFolder>& folders) {
  for (const auto& f : folders) {
    std::error_code ec;
    fs::path folder = fs::canonical(f.path, ec);
    if (!ec && real == folder) return true;
  }
  return false;
}

const char* folder_kind_name(FolderKind kind) { return kind == FolderKind::Inbox ? "inbox" : "downloads"; }

Error no_inbox_folder() { return Error::user("Kein Inbox-Ordner eingestellt.", "No Inbox folder set."); }

std::vector<InboxFolder> resolve_inbox_folders(const std::optional<std::string>& env_value,
                                               const std::optional<std::string>& stored, const fs::path& ugc,
                                               const fs::path& default_folder) {
  const std::optional<std::string>& candidate = env_value ? env_value : stored;
  fs::path result = default_folder;
  // With "/g/ugc" as UGC folder, the variable "/g/ugc/x" and "/home/dl" stored, the result is the
  // default folder.
  if (candidate && !db::path_within(fs::path(*candidate), ugc)) result = fs::path(*candidate);
  return {InboxFolder{FolderKind::Downloads, std::move(result)}};
}

std::vector<InboxFolder> inbox_folder(AppState& state) {
  return resolve_inbox_folders(platform::process_env(kInboxFolderVar), stored_folder(state),
                               folders::resolve_ugc_folder(), state.downloads_dir);
}

Result<std::vector<FolderInfo>> get_inbox_folders(AppState& state) {
  if (!state.db) return Error::db("catalog not open");
  // Read here as well because `inbox_folder` swallows a failed read, which this command has to
  // report.
  VT_TRY_ASSIGN(auto stored, db::inbox_folder_setting(*state.db));
  std::vector<FolderInfo> out;
  for (const auto& f : inbox_folder(state))
    out.push_back(FolderInfo{f.kind, text::to_valid_utf8(f.path.string()), is_dir_following(f.path), stored.has_value()});
  return out;
}

Status set_inbox_folder(AppState& state, const std::optional<std::string>& path, const fs::path& ugc) {
  if (!state.db) return Error::db("catalog not open");
  if (!path) return db::set_inbox_folder_setting(*state.db, std::nullopt);
  const std::string& p = *path;
  // Comes before the disk test, since `stat` would take a relative path from the working directory
  // of the process.
  if (!p.starts_with('/'))
    return Error::user("Ordner muss ein vollständiger Pfad sein: " + p, "The folder must be a full path: " + p);
  // A NUL would cut the path short for every system call.
  if (p.find('\0') != std::string::npos || !is_dir_following(p))
    return Error::user("Ordner nicht gefunden: " + p, "Folder not found: " + p);
  // Refused now because `resolve_inbox_folders` would pass over such a folder, leaving the choice
  // without effect.
  if (db::path_within(p, ugc))
    return Error::user(
        "Das ist der Map-Ordner von PUBG (oder ein Ordner darin). Wähle den Ordner, in den dein Browser speichert, "
        "z. B. Downloads.",
        "This is PUBG's map folder (or a folder inside it). Choose the folder your browser saves to, e.g. Downloads.");
  return db::set_inbox_folder_setting(*state.db, p);
}

Status open_inbox_folder(const std::vector<InboxFolder>& folders, const library::FileManager& fm) {
  if (folders.empty()) return no_inbox_folder();
  const fs::path& folder = folders.front().path;
  std::string text = text::to_valid_utf8(folder.string());
  // The folder may have vanished since it was stored, and the default or the variable's folder has
  // not been tested before.
  if (!is_dir_following(folder)) return Error::user("Ordner nicht gefunden: " + text, "Folder not found: " + text);
  return library::open_in_explorer(folder, fm);
}

}  // namespace vantrel::inbox
