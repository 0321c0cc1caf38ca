/*
 * Lists the received collections and deletes one together with its pictures. Deletion works in two
 * steps: under the connection lock the uuid is read and the row deleted, then, with the lock
 * released, the folder named by that uuid is removed. A database error ends the call before the
 * folder is touched, while trouble with the folder is only logged.
 */
#include "collections/received.hpp"

#include "collections/collection_read.hpp"
#include "core/io.hpp"
#include "core/logging.hpp"
#include "platform/files.hpp"

namespace vantrel::collection_store {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLog = "quorvik_lib::collection_store";

void remove_picture_folder(const fs::path& collections, const std::string& uuid) {
  if (!collection_read::valid_collection_id(uuid)) {
    log::warn(kLog, "Sammlung {}: Bildordner bleibt ({})", uuid, "keine gültige Sammlungs-Kennung");
    return;
  }
  auto folder = io::child_path(collections, uuid);
  if (!folder) {
    log::warn(kLog, "Sammlung {}: Bildordner bleibt ({})", uuid, folder.error().display());
    return;
  }
  if (!platform::exists_nofollow(*folder)) return;
  if (auto removed = io::from_platform(platform::remove_tree(*folder)); !removed)
    log::warn(kLog, "Sammlung {}: Bildordner bleibt ({})", uuid, removed.error().display());
}

}  // namespace

fs::path collections_folder(const fs::path& data_dir) { return data_dir / "collections"; }

Result<std::vector<db::CollectionSummary>> list_collections(db::Conn& c) {
  std::vector<db::CollectionSummary> out;
  // COUNT(i.map_id) skips NULL, so five items of which three have a map give 5 and 3. The LEFT
  // JOIN keeps a collection without items, with 0 and 0.
  VT_TRY_ASSIGN(db::Stmt st,
                c.prepare("SELECT c.id, c.uuid, c.title, c.sender, c.imported_at, COUNT(i.id), "
                          "COUNT(i.map_id) FROM collections c LEFT JOIN collection_items i ON i.collection_id = c.id "
                          "GROUP BY c.id ORDER BY c.imported_at DESC, c.id DESC"));
  VT_TRY(st.each([&](db::Stmt& s) { out.push_back(db::collection_row(s)); }));
  return out;
}

Result<std::vector<db::CollectionSummary>> list_collections(db::Db& db) {
  VT_TRY_ASSIGN(auto guard, db.lock());
  return list_collections(guard.conn());
}

Status delete_collection(db::Db& db, const fs::path& collections, int64_t id) {
  // Declared outside the block because it is needed after the lock is gone, and read before the
  // DELETE because the row holds the folder's name.
  std::optional<std::string> uuid;
  {
    VT_TRY_ASSIGN(auto guard, db.lock());
    db::Conn& c = guard.conn();
    VT_TRY_ASSIGN(uuid, c.query_opt_text("SELECT uuid FROM collections WHERE id = ?1", id));
    if (!uuid) return {};
    VT_TRY(c.run("DELETE FROM collections WHERE id = ?1", id));
  }
  remove_picture_folder(collections, *uuid);
  return {};
}

}  // namespace vantrel::collection_store
