// Finding the row a file without a row of its own belongs to, by its
// content, and the in-game prefix a renamed file carries.
#include <sys/stat.h>

#include <vector>

#include "core/logging.hpp"
#include "library/placement.hpp"
#include "library/scan_state.hpp"
#include "platform/files.hpp"

namespace vantrel::scanner {
namespace fs = std::filesystem;
using detail::kTarget;

// Works on the names alone: with "02 Arena.pugc" and "02 " stored, the base is "Arena.pugc", and a
// file found as "07 Arena.pugc" yields "07 ", space included.
std::optional<std::string> derive_prefix(std::string_view found, std::string_view old_filename,
                                         const std::optional<std::string>& old_prefix) {
  std::string_view base = old_filename;
  if (old_prefix && !old_prefix->empty() && base.substr(0, old_prefix->size()) == *old_prefix)
    base.remove_prefix(old_prefix->size());
  // The length test comes first because it keeps the subtraction behind it from wrapping.
  if (found.size() <= base.size() + 1 || found.substr(found.size() - base.size()) != base) return std::nullopt;
  std::string_view lead = found.substr(0, found.size() - base.size());
  // At least two digits and the space: "7 Arena.pugc" carries no prefix.
  if (lead.size() < 3 || lead.back() != ' ') return std::nullopt;
  for (std::size_t i = 0; i + 1 < lead.size(); ++i)
    if (lead[i] < '0' || lead[i] > '9') return std::nullopt;
  return std::string(lead);
}

Result<std::optional<Renamed>> find_renamed_map(db::Db& db, const fs::path& ugc, const fs::path& file,
                                                const std::string& hash) {
  std::vector<db::HashCandidate> rows;
  {
    // Held for this query only; `pick` takes the lock again, and the file tests between run
    // without it.
    VT_TRY_ASSIGN(auto g, db.lock());
    VT_TRY_ASSIGN(rows, db::maps_with_hash(g.conn(), hash));
  }
  // A wish-list row has no folder and so would always look like one whose file is gone.
  std::erase_if(rows, [](const db::HashCandidate& r) { return r.status == db::MapStatus::Wishlist; });

  // Names from the catalog are joined only when they are plain file names;
  // any other names nothing.
  auto exists_in = [&](const fs::path& folder, const std::string& name) {
    auto p = platform::join_child(folder, name);
    struct stat st {};
    // `stat` follows links, so a dangling link counts as absent, as does any other failure.
    return p && ::stat(p->c_str(), &st) == 0;
  };
  auto at_status_place = [&](const db::HashCandidate& r) {
    auto folder = placement::status_folder(ugc, r.status, r.standby);
    return folder && exists_in(*folder, r.filename);
  };
  auto pick = [&](const db::HashCandidate& r) -> Result<std::optional<Renamed>> {
    VT_TRY_ASSIGN(auto g, db.lock());
    VT_TRY_ASSIGN(auto prefix, g.conn().query_opt_text("SELECT pubg_prefix FROM maps WHERE id = ?1", r.id));
    return std::optional<Renamed>(Renamed{r.id, r.status, r.filename, prefix});
  };

  const db::HashCandidate* first = nullptr;
  for (const auto& r : rows) {
    auto at_root = platform::join_child(ugc, r.filename);
    if (!at_root || !platform::same_file(*at_root, file)) continue;
    // An archived or trashed row whose file is still in its own folder does not claim the one in
    // the UGC folder.
    if (r.status != db::MapStatus::Installed && at_status_place(r)) continue;
    if (!first) {
      first = &r;
    } else {
      log::warn(kTarget, "{}: mehrere Einträge zeigen auf dieselbe Datei — nehme den aeltesten ({})", file.string(),
                   first->id);
      break;
    }
  }
  if (first) return pick(*first);

  // No row points at this file, so look for rows whose file is neither in their status folder nor
  // in the UGC folder.
  std::vector<const db::HashCandidate*> missing;
  for (const auto& r : rows) {
    if (!at_status_place(r) && !exists_in(ugc, r.filename)) missing.push_back(&r);
  }
  // Equal hashes cannot tell two rows apart. If one of two rows still has its file, the other is
  // the match; if both are gone, neither is taken.
  if (missing.size() == 1) return pick(*missing.front());
  if (missing.size() > 1)
    log::warn(kTarget, "{}: {} Maps mit gleicher Prüfsumme fehlen — keine Zuordnung, neuer Eintrag", file.string(),
                 missing.size());
  // Finding no row is a success with an empty value, distinct from a catalog error.
  return std::optional<Renamed>{};
}

}  // namespace vantrel::scanner
