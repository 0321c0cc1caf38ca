#include "maps/status_moves.hpp"

#include <fmt/format.h>

#include "core/io.hpp"
#include "core/logging.hpp"
#include "db/db.hpp"
#include "db/filename_ops.hpp"
#include "db/map_writes.hpp"
#include "db/versions.hpp"
#include "library/placement.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"

namespace vantrel::archive {
namespace fs = std::filesystem;

Result<fs::path> status_folder_ready(const fs::path& ugc, std::string_view sub) {
  fs::path folder = ugc / std::string(sub);
  if (platform::exists_nofollow(folder) && !platform::is_dir_nofollow(folder))
    return Error::user(fmt::format("„{}“ ist kein Ordner.", folder.string()),
                       fmt::format("“{}” is not a folder.", folder.string()));
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return Error::io(ec.value(), "create " + folder.string());
  return folder;
}

Result<std::optional<std::string>> pick_free_name(db::Conn& c, const fs::path& folder, int64_t map_id,
                                                  std::initializer_list<std::string_view> candidates) {
  auto in_folder = placement::folder_names(folder);
  for (std::string_view name : candidates) {
    if (name.empty() || in_folder.count(text::to_lower(name))) continue;
    VT_TRY_ASSIGN(auto owners, db::find_map_by_filename(c, name));
    bool other = false;
    for (int64_t id : owners) other = other || id != map_id;
    if (other) continue;
    VT_TRY_ASSIGN(bool stored, db::stored_filename_taken(c, name));
    if (!stored) return std::optional<std::string>(std::string(name));
  }
  return std::optional<std::string>{};
}

Error conflict_error(std::string_view filename) {
  log::warn("quorvik_lib::archive", "Archiv-Konflikt für {}: aktive und archivierte Datei existieren", filename);
  return Error::user(
      fmt::format("„{}“ liegt sowohl im UGC-Ordner als auch im Archiv (_Archive). Es wird nichts verschoben — bitte "
                  "eine der beiden Dateien umbenennen oder entfernen.",
                  filename),
      fmt::format("“{}” is in both the UGC folder and the archive (_Archive). Nothing is moved — please rename or "
                  "remove one of the two files.",
                  filename));
}

Status move_with_status(db::Db& db, int64_t map_id, const fs::path& from, const fs::path& to, std::string_view new_name,
                        db::MapStatus status, const char* log_target) {
  VT_TRY(io::move_noreplace(from, to));
  Status written = db.with([&](db::Conn& c) {
    return db::restore_map_row(c, map_id, new_name, status == db::MapStatus::Archived);
  });
  if (written) return {};
  if (Status back = io::move_noreplace(to, from); !back)
    log::error(log_target, "Datei ließ sich nicht zurücklegen: {} → {} ({})", to.string(), from.string(),
               back.error().display());
  return written;
}

bool regular_file_at(const std::optional<fs::path>& p) { return p && platform::is_regular_file_nofollow(*p); }

}  // namespace vantrel::archive
