/*
 * Settles the previous map files that an interrupted version switch left under a hidden deletion
 * name. Each one found in the UGC folder or its status folders is put back, removed or left alone,
 * by what the catalog says of its name first and of its content second. Any doubt, such as an
 * unreadable file or a failed query, leaves the file where it is. The two name functions are each
 * other's reverse, so the original name is read from the entry itself.
 */
#include "maps/pending_deletions.hpp"

#include "core/io.hpp"
#include "core/logging.hpp"
#include "db/db.hpp"
#include "library/hash.hpp"
#include "library/placement.hpp"
#include "platform/files.hpp"

namespace vantrel::versions {
namespace fs = std::filesystem;
namespace {

constexpr const char* kTarget = "quorvik_lib::versions";
constexpr std::string_view kSuffix = ".quorvik-old";

// Whether the content is a version the catalog has given up: a row without a
// file that is not current, while no map has that content as its file.
Result<bool> recorded_deleted(db::Conn& c, const std::string& hash) {
  VT_TRY_ASSIGN(bool deleted, c.exists("SELECT 1 FROM map_versions WHERE file_hash = ?1 AND is_current = 0 "
                                       "AND stored_filename IS NULL LIMIT 1",
                                       hash));
  if (!deleted) return false;
  // A given-up version row is not enough: another map may have the same content as its present
  // file, and then the answer is no.
  VT_TRY_ASSIGN(bool in_use, c.exists("SELECT 1 FROM maps WHERE file_hash = ?1 LIMIT 1", hash));
  return !in_use;
}

void settle(db::Db& db, const fs::path& folder, const std::string& entry, const std::string& name) {
  fs::path pending = folder / entry;
  fs::path place = folder / name;
  auto named = db.with([&](db::Conn& c) { return c.exists("SELECT 1 FROM maps WHERE filename = ?1", name); });
  // A failed query or an occupied place does not end the matter; like a failed move, it leads on
  // to the check of the content.
  if (named && *named && !platform::exists_nofollow(place)) {
    if (Status s = io::move_noreplace(pending, place); s) {
      log::warn(kTarget, "Abgebrochene Versionsumschaltung: {} wieder unter {}", entry, name);
      return;
    }
  }
  auto hash = hash::hash_file(pending);
  if (!hash) {
    log::warn(kTarget, "Alte Version {} nicht geprüft: {}", pending.string(), hash.error().display());
    return;
  }
  auto deleted = db.with([&](db::Conn& c) { return recorded_deleted(c, *hash); });
  // A failed query counts as no, so the file is removed only on a clear yes.
  if (deleted && *deleted) {
    if (Status s = io::remove_file(pending); !s)
      log::warn(kTarget, "Alte Version {} nicht gelöscht: {}", pending.string(), s.error().display());
    return;
  }
  log::warn(kTarget, "Alte Version {} bleibt liegen: keine Map nennt sie, keine gelöschte Version passt",
            pending.string());
}

}  // namespace

// "a.pak" becomes ".a.pak.quorvik-old".
std::string deletion_name(std::string_view name) { return "." + std::string(name) + std::string(kSuffix); }

std::optional<std::string> deleted_file_name(std::string_view entry) {
  // The suffix has 12 characters, so an entry needs at least 14: ".a.quorvik-old" gives "a", while
  // 13 characters would leave an empty name.
  if (entry.size() <= kSuffix.size() + 1 || entry.front() != '.' || !entry.ends_with(kSuffix)) return std::nullopt;
  std::string name(entry.substr(1, entry.size() - 1 - kSuffix.size()));
  if (!platform::is_plain_name(name)) return std::nullopt;
  return name;
}

void settle_pending_deletions(db::Db& db, const fs::path& ugc) {
  for (const fs::path& folder : {ugc, ugc / placement::kStandby, ugc / placement::kArchive, ugc / placement::kTrash}) {
    auto entries = platform::list_folder(folder);
    if (!entries) continue;
    for (const auto& e : *entries) {
      auto name = deleted_file_name(e.name);
      // Links and folders that happen to have such a name are not touched.
      if (!name || !platform::is_regular_file_nofollow(folder / e.name)) continue;
      settle(db, folder, e.name, *name);
    }
  }
}

}  // namespace vantrel::versions
