#include "library/favourites.hpp"

#include "db/map_record.hpp"
#include "db/playlists.hpp"
#include "db/settings.hpp"
#include "library/placement.hpp"

namespace vantrel::favourites {
namespace fs = std::filesystem;

Status set_favorite(db::Db& db, const fs::path& ugc, int64_t map_id, bool on) {
  return placement::with_resync(
      db, ugc, [&] { return db.with([&](db::Conn& c) { return db::set_map_favorite(c, map_id, on); }); });
}

Status set_quick_collection(db::Db& db, const fs::path& ugc, const std::vector<int64_t>& map_ids, bool on) {
  return placement::with_resync(db, ugc, [&] {
    return db.with([&](db::Conn& c) -> Status {
      VT_TRY_ASSIGN(int64_t quick, db::ensure_quick_collection(c));
      return on ? db::add_to_playlist(c, quick, map_ids) : db::remove_from_playlist(c, quick, map_ids);
    });
  });
}

Status clear_quick_collection(db::Db& db, const fs::path& ugc) {
  return placement::with_resync(db, ugc, [&] { return db.with([](db::Conn& c) { return db::clear_quick_collection(c); }); });
}

Result<int64_t> save_quick_as_playlist(db::Db& db, std::string_view name) {
  VT_TRY_ASSIGN(int64_t quick, db.with([](db::Conn& c) { return db::ensure_quick_collection(c); }));
  VT_TRY_ASSIGN(auto lists, db::list_playlists(db));
  std::vector<int64_t> members;
  for (const auto& p : lists)
    if (p.id == quick) members = p.map_ids;
  if (members.empty()) return Error::user("Die Schnellsammlung ist leer.", "The quick collection is empty.");
  // Created and filled in one transaction. When the members cannot be added
  // (a map deleted meanwhile), the new playlist goes again: a playlist left
  // behind empty would block the name when the user tries once more.
  return db.with([&](db::Conn& c) -> Result<int64_t> {
    VT_TRY_ASSIGN(db::Tx tx, c.begin());
    VT_TRY_ASSIGN(int64_t id, db::create_playlist(c, name));
    VT_TRY(db::add_to_playlist(c, id, members));
    VT_TRY(tx.commit());
    return id;
  });
}

}  // namespace vantrel::favourites
