/*
 * Works out the counts of a receive without writing. The file is read first, then the list of own
 * maps, and only then is the connection locked to run each manifest map through match_item, with
 * the same earlier answers and name index the receive uses. The map chosen for each item is
 * remembered, and after the lock is released those pairs are compared field by field for the
 * differing count.
 */
#include "collections/receive_preview.hpp"

#include <unordered_map>

#include "collections/collection_store.hpp"
#include "collections/sender_infos.hpp"
#include "db/db.hpp"
#include "db/map_record.hpp"

namespace vantrel::collection_store {
namespace {

SenderFields sender_fields(const ManifestMap& m) {
  SenderFields f;
  f.name = m.name;
  f.creator = m.creator;
  f.version = m.version;
  f.category = m.category;
  f.tags = m.tags;
  if (m.rating) f.rating = *m.rating;
  f.source_url = m.source_url;
  return f;
}

}  // namespace

Result<ReceivePreview> preview_receive(db::Db& db, const std::filesystem::path& path) {
  ReceivePreview out;
  VT_TRY_ASSIGN(out.content, collection_read::read_collection(path));
  VT_TRY_ASSIGN(std::vector<db::MapRecord> maps, db::list_maps(db));
  // Holds pointers into maps, which must stay unchanged while this is used.
  std::unordered_map<int64_t, const db::MapRecord*> by_id;
  for (const auto& m : maps) by_id.emplace(m.id, &m);

  const auto& manifest = out.content.manifest;
  // Gets one entry per manifest map, empty unless it counts as Have, so index i means the same map
  // in both lists.
  std::vector<std::optional<int64_t>> have_maps;
  {
    VT_TRY_ASSIGN(auto guard, db.lock());
    db::Conn& c = guard.conn();
    VT_TRY_ASSIGN(std::optional<int64_t> existing,
                  c.query_opt_int("SELECT id FROM collections WHERE uuid = ?1", manifest.id));
    out.known = existing.has_value();
    VT_TRY_ASSIGN(EarlierAnswers earlier, earlier_answers(c, existing));
    VT_TRY_ASSIGN(MapNameIndex names, MapNameIndex::build(c));
    for (const auto& m : manifest.maps) {
      VT_TRY_ASSIGN(ItemMatch match, match_item(c, earlier, names, m));
      switch (match.count) {
        case ItemMatch::Count::Have: ++out.have; break;
        case ItemMatch::Count::Possible: ++out.possible; break;
        case ItemMatch::Count::Missing: ++out.missing; break;
      }
      have_maps.push_back(match.count == ItemMatch::Count::Have ? match.map_id : std::nullopt);
    }
  }
  for (std::size_t i = 0; i < manifest.maps.size(); ++i) {
    if (!have_maps[i]) continue;
    auto own = by_id.find(*have_maps[i]);
    // A matched id may be absent from the list, which was read before the lock; such a map is not
    // counted as differing.
    if (own != by_id.end() && !differing_fields(*own->second, sender_fields(manifest.maps[i])).empty())
      ++out.differing;
  }
  return out;
}

}  // namespace vantrel::collection_store
