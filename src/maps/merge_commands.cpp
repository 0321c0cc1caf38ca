// Handlers of merging two maps as versions and taking a hand merge back.
#include <algorithm>

#include <fmt/format.h>

#include "cleanup/merge.hpp"
#include "core/folders.hpp"
#include "core/language.hpp"
#include "db/db.hpp"
#include "library/placement.hpp"
#include "maps/command_support.hpp"
#include "maps/commands.hpp"

namespace vantrel::maps::commands {
namespace {

Error pick_another() { return Error::user("Bitte eine andere Map wählen.", "Please pick a different map."); }

}  // namespace

// Nothing is written here. `order_as_versions` decides which of the two is kept, so the caller may
// pass `a` and `b` as picked; `keepId` and `goneId` in the answer are the arguments
// `merge_as_version` takes afterwards.
Result<command::Json> preview_version_merge(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t a, args.get<int64_t>("a"));
  VT_TRY_ASSIGN(int64_t b, args.get<int64_t>("b"));
  if (a == b) return pick_another();
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  return d->with([&](db::Conn& c) -> Result<command::Json> {
    VT_TRY_ASSIGN(auto maps, db::load_maps(c));
    // Both pointers point into `maps` and hold only as long as that vector; one still null after
    // the loop means its id has no map.
    const db::MapRecord *ma = nullptr, *mb = nullptr;
    for (const auto& m : maps) {
      if (m.id == a) ma = &m;
      if (m.id == b) mb = &m;
    }
    if (!ma || !mb) return Error::user("Die Map gibt es nicht mehr.", "The map no longer exists.");
    VT_TRY(cleanup::check_same_variant(*ma, *mb));
    VT_TRY_ASSIGN(auto ordered, cleanup::order_as_versions(c, *ma, *mb));
    const auto& [keep, gone] = ordered;
    // The loss is worked out in both directions, since the merge takes whichever ids it is given:
    // `lost` is for the order proposed here, `lostSwapped` for the opposite choice.
    VT_TRY_ASSIGN(auto lost, cleanup::lost_fields(c, keep.map->id, gone.map->id));
    VT_TRY_ASSIGN(auto swapped, cleanup::lost_fields(c, gone.map->id, keep.map->id));
    command::Json o = command::Json::object();
    o["keepId"] = keep.map->id;
    o["keepName"] = cleanup::map_label(*keep.map);
    o["keepLabel"] = keep.label ? command::Json(*keep.label) : command::Json();
    // The status alone is not enough: a map on standby can be Installed as well, so both
    // conditions have to hold.
    o["keepInPubg"] = keep.map->status == db::MapStatus::Installed && !keep.map->standby;
    o["goneId"] = gone.map->id;
    o["goneName"] = cleanup::map_label(*gone.map);
    o["goneLabel"] = gone.label ? command::Json(*gone.label) : command::Json();
    o["lost"] = lost;
    o["lostSwapped"] = swapped;
    return o;
  });
}

// The ids are used in the order given, without `order_as_versions`, so a swapped choice is kept.
// The equal pair is refused again because nothing here relies on a preview having run.
Result<command::Json> merge_as_version(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t keep, args.get<int64_t>("keepId"));
  VT_TRY_ASSIGN(int64_t gone, args.get<int64_t>("goneId"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  auto ugc = folders::resolve_ugc_folder();
  return null_or(locked(state, [&] {
    return placement::with_resync(*d, ugc, [&]() -> Status {
      if (keep == gone) return pick_another();
      return cleanup::merge_as_versions(*d, ugc, keep, gone, true);
    });
  }));
}

// An undo that is no longer possible, or that leaves a changed map as it is, is answered with a
// text as a success; an empty value means done. Only a failed step comes back as an error.
Result<command::Json> undo_version_merge(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t gone, args.get<int64_t>("goneId"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  auto ugc = folders::resolve_ugc_folder();
  return locked(state, [&] {
    return placement::with_resync(*d, ugc, [&]() -> Result<command::Json> {
      VT_TRY_ASSIGN(auto list, cleanup::load_hand_merges(*d));
      auto it = std::find_if(list.begin(), list.end(), [&](const cleanup::MergeRecord& r) { return r.gone_id == gone; });
      if (it == list.end())
        return command::Json(current_lang() == Lang::De ? "Das lässt sich nicht mehr rückgängig machen."
                                                    : "This can no longer be undone.");
      // A copy, because the erase below invalidates `it` while the label is still needed for the
      // answer.
      cleanup::MergeRecord record = *it;
      VT_TRY_ASSIGN(cleanup::UndoOutcome outcome, cleanup::undo_merge(*d, ugc, record));
      // The record goes whatever the outcome was, also when the map stayed as it is. An error from
      // `undo_merge` has returned before this, so the stored list then still holds the record.
      list.erase(it);
      VT_TRY(cleanup::save_hand_merges(*d, list));
      if (outcome == cleanup::UndoOutcome::Done) return command::Json();
      return command::Json(current_lang() == Lang::De
                           ? fmt::format("„{}“ wurde inzwischen geändert und bleibt deshalb so.", record.label)
                           : fmt::format("“{}” was changed in the meantime and stays as it is.", record.label));
    });
  });
}

}  // namespace vantrel::maps::commands
