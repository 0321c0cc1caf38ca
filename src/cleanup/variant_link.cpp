/*
 * Makes one map a fix or variant of another through a chain of separately locked steps: journal
 * entries, the database link, the rename, and on request the archiving of the kept map. As no
 * transaction spans them, each failure up to the rename takes back by hand what the earlier steps
 * wrote. Once the rename has worked the link stands, and a later failure is only reported.
 */
#include "cleanup/variant_link.hpp"

#include <fmt/format.h>

#include "cleanup/archive.hpp"
#include "cleanup/group_picks.hpp"
#include "cleanup/journal.hpp"
#include "cleanup/rename_by_scheme.hpp"
#include "db/db.hpp"
#include "db/map_rows.hpp"
#include "db/variants.hpp"
#include "naming/variant_marker.hpp"

namespace vantrel::cleanup {
namespace {

Error map_gone() { return Error::user("Die Map gibt es nicht mehr.", "The map no longer exists."); }

// The first failing row of the rename, as the pick's error; none when every
// row is ok.
std::optional<Error> rename_failure(const Result<std::vector<ItemResult>>& renamed) {
  if (!renamed) return renamed.error();
  for (const ItemResult& row : *renamed) {
    if (row.ok) continue;
    if (row.error) return Error::user(*row.error);
    return Error::user("Umbenennen hat nicht geklappt.", "Renaming didn't work.");
  }
  return std::nullopt;
}

}  // namespace

Status link_variant(db::Db& db, const std::filesystem::path& ugc, int64_t keep_id, int64_t other_id, bool fix,
                    bool archive_original) {
  VT_TRY_ASSIGN(auto other, db.with([&](db::Conn& c) { return db::read_map_record(c, other_id); }));
  if (!other) return map_gone();
  // The label the file name carries; without one the analysis saw another
  // name than the map has now.
  auto marker = naming::variant_marker(other->stem_filename);
  if (!marker) return suggestion_gone();

  // The other map has to stay first: the rollback after a failed rename takes `entries.front()` as
  // the state to put back.
  std::vector<int64_t> ids = {other_id};
  if (archive_original) ids.push_back(keep_id);
  VT_TRY_ASSIGN(std::vector<db::Entry> entries, db.with([&](db::Conn& c) { return record_entries(c, ids); }));
  // Counts the entries really recorded, which is the number the rollbacks drop from the journal's
  // end.
  const std::size_t n = entries.size();

  Status linked = db.with([&](db::Conn& c) {
    return db::set_map_variant(c, other_id, db::VariantUpdate{marker->label, fix, keep_id});
  });
  if (!linked) {
    VT_TRY(db.with([&](db::Conn& c) { return drop_last_entries(c, n); }));
    return linked;
  }

  if (auto failed = rename_failure(rename_maps_by_scheme(db, ugc, {other_id}))) {
    VT_TRY(db.with([&](db::Conn& c) -> Status {
      if (!entries.empty()) VT_TRY(db::set_variant(c, entries.front()));
      return drop_last_entries(c, n);
    }));
    return *failed;
  }

  Status archived = archive_original ? archive::move_to_archive(db, ugc, keep_id) : Status();
  // Runs before the archiving result is looked at, since link and rename stand either way and
  // their entries need the after-states.
  VT_TRY(db.with([&](db::Conn& c) { return record_after_states(c, ids); }));
  if (!archived) {
    const std::string why = error::user_message(archived.error());
    return Error::user(fmt::format("Verknüpft, aber das Original ließ sich nicht archivieren: {}", why),
                       fmt::format("Linked, but the original could not be archived: {}", why));
  }
  return {};
}

}  // namespace vantrel::cleanup
