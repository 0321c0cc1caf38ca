#include "cleanup/undo.hpp"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "cleanup/archive.hpp"
#include "cleanup/journal.hpp"
#include "cleanup/merge.hpp"
#include "core/language.hpp"
#include "db/db.hpp"
#include "db/map_record.hpp"
#include "db/map_writes.hpp"
#include "db/playlists.hpp"
#include "maps/rename.hpp"
#include "maps/trash.hpp"

namespace vantrel::cleanup {
namespace fs = std::filesystem;
namespace {

std::string problem(std::string_view name, const Error& e) {
  return fmt::format("{}: {}", name, error::user_message(e));
}

std::string playlist_text(std::string_view name) {
  return is_german() ? fmt::format("Playlist „{}“", name) : fmt::format("Playlist “{}”", name);
}

// The file name a map should have again: the recorded one, with the in-game
// number it was recorded with replaced by the map's number now.
std::string wanted_name(const db::Entry& e, const MapNow& m) {
  if (!e.number_known) return e.filename;
  std::string_view name = e.filename;
  if (e.pubg_prefix && name.starts_with(*e.pubg_prefix)) name.remove_prefix(e.pubg_prefix->size());
  return m.pubg_prefix.value_or("") + std::string(name);
}

// The first entry's values in the form of `after`: what the map looks like
// once an undo has reset it. The variant part counts only when recorded.
db::Fields recorded(const db::Entry& e, const db::Fields& now) {
  db::Fields f{e.display_name, e.version, e.creator, e.manual_category, now.variant_label, now.variant_of, e.archived};
  if (e.variant) {
    f.variant_label = e.variant->label;
    f.variant_of = e.variant->of;
  }
  return f;
}

// One run of the undo over the journal it loaded.
class Undo {
 public:
  Undo(db::Db& db, const fs::path& ugc) : db_(db), ugc_(ugc) {}

  Result<UndoResult> run() {
    VT_TRY_ASSIGN(journal_, db_.with([](db::Conn& c) { return load_journal(c); }));
    if (journal_.favorites) VT_TRY(favorites(*journal_.favorites));
    merges();
    duplicates();
    VT_TRY(entries());
    VT_TRY(renames());
    VT_TRY(hints());
    VT_TRY(store());
    out_.restored = count_unlisted_entries(reset_entries(), failed_ids(), journal_.merges) + steps_back_ +
                    count_unlisted_favorite_maps(journal_.favorites, journal_.entries, journal_.merges);
    return std::move(out_);
  }

 private:
  Result<std::optional<MapNow>> look_up(int64_t id) {
    return db_.with([&](db::Conn& c) { return map_now(c, id); });
  }

  // A full record, for the moves that choose a free name by the map's
  // in-game and full names. The library is read once, on first need: a
  // record per map would read every map's names each time.
  Result<const db::MapRecord*> record(int64_t id) {
    if (!library_) {
      VT_TRY_ASSIGN(auto maps, db::list_maps(db_));
      library_.emplace();
      for (auto& m : maps) library_->emplace(m.id, std::move(m));
    }
    auto it = library_->find(id);
    if (it == library_->end()) return rename::map_gone_error();
    return &it->second;
  }

  // The favourite marks the step set go; its playlist goes only while it is
  // as the step made it. The step never stays in the journal.
  Status favorites(const FavoritesStep& step) {
    return db_.with([&](db::Conn& c) -> Status {
      for (int64_t id : step.favorited) {
        VT_TRY_ASSIGN(bool favourite, c.exists("SELECT 1 FROM playlist_maps pm JOIN playlists p ON p.id = "
                                               "pm.playlist_id WHERE p.is_favorites = 1 AND pm.map_id = ?1",
                                               id));
        if (favourite) VT_TRY(db::set_map_favorite(c, id, false));
      }
      VT_TRY_ASSIGN(auto playlists, db::list_playlists(c));
      auto it = std::find_if(playlists.begin(), playlists.end(),
                             [&](const db::PlaylistInfo& p) { return p.id == step.playlist_id; });
      if (it == playlists.end()) return {};
      std::vector<int64_t> now = it->map_ids, made = step.map_ids;
      std::sort(now.begin(), now.end());
      std::sort(made.begin(), made.end());
      if (it->active || it->name != step.name || now != made) {
        out_.kept.push_back(playlist_text(it->name));
        return {};
      }
      return db::delete_playlist(c, step.playlist_id);
    });
  }

  // Last first; a step that fails stays in the journal, in journal order.
  void merges() {
    std::vector<bool> stays(journal_.merges.size(), false);
    for (std::size_t i = journal_.merges.size(); i-- > 0;) {
      const MergeRecord& m = journal_.merges[i];
      auto outcome = undo_merge(db_, ugc_, m);
      if (!outcome) {
        out_.problems.push_back(problem(m.label, outcome.error()));
        stays[i] = true;
      } else if (*outcome == UndoOutcome::Done) {
        ++steps_back_;
      } else {
        out_.kept.push_back(m.label);
      }
    }
    for (std::size_t i = 0; i < stays.size(); ++i)
      if (stays[i]) staying_merges_.push_back(journal_.merges[i]);
  }

  void duplicates() {
    std::vector<bool> stays(journal_.duplicates.size(), false);
    for (std::size_t i = journal_.duplicates.size(); i-- > 0;) {
      const db::Duplicate& d = journal_.duplicates[i];
      Status undone = revert_duplicate(d);
      if (!undone) {
        out_.problems.push_back(problem(d.label, undone.error()));
        stays[i] = true;
      }
    }
    for (std::size_t i = 0; i < stays.size(); ++i)
      if (stays[i]) staying_duplicates_.push_back(journal_.duplicates[i]);
  }

  Status revert_duplicate(const db::Duplicate& d) {
    VT_TRY_ASSIGN(auto gone, look_up(d.gone_id));
    if (!gone) {
      out_.kept.push_back(d.label);
      return {};
    }
    if (gone->status == db::MapStatus::Trashed) {
      VT_TRY_ASSIGN(const db::MapRecord* rec, record(d.gone_id));
      VT_TRY(trash::restore(db_, ugc_, *rec));
    }
    VT_TRY(db_.with([&](db::Conn& c) { return db::revert_map_merge(c, d); }));
    ++steps_back_;
    return {};
  }

  // Each map once, in the order of its first entry; the first entry is what
  // comes back, the last one's `after` tells whether the user changed it.
  // The names, categories and variant links come back in one transaction (a
  // commit per map would cost more than the rest of the undo); then the maps
  // leave the archive and get their file names.
  Status entries() {
    std::vector<int64_t> order;
    std::unordered_map<int64_t, std::vector<const db::Entry*>> of_map;
    for (const auto& e : journal_.entries) {
      auto& list = of_map[e.map_id];
      if (list.empty()) order.push_back(e.map_id);
      list.push_back(&e);
    }
    std::unordered_set<int64_t> merged_away;
    for (const auto& m : staying_merges_) merged_away.insert(m.gone_id);
    std::vector<Reset> resets;
    VT_TRY(db_.with([&](db::Conn& c) -> Status {
      VT_TRY_ASSIGN(db::Tx tx, c.begin());
      for (int64_t id : order) VT_TRY(reset(c, of_map[id], merged_away.count(id) > 0, resets));
      return tx.commit();
    }));
    for (const Reset& r : resets) VT_TRY(place(r));
    return {};
  }

  struct Reset {
    const db::Entry* first;
    std::string name;
    bool unarchive;
  };

  Status reset(db::Conn& c, const std::vector<const db::Entry*>& all, bool merged_away, std::vector<Reset>& resets) {
    const db::Entry& first = *all.front();
    const db::Entry& last = *all.back();
    VT_TRY_ASSIGN(auto map, map_now(c, first.map_id));
    if (!map) {
      // Gone with a merge that stays: back with that merge's next undo.
      if (merged_away)
        for (const db::Entry* e : all) kept_entries_.push_back(*e);
      return {};
    }
    if (map->status == db::MapStatus::Trashed) {
      out_.kept.push_back(map->name());
      return {};
    }
    // Values that differ from what the tidy-up left were changed by the
    // user, unless they are the recorded ones: an undo that ended with an
    // error (or was cut off) reset the map already and did not get to its
    // file name.
    if (last.after && map->fields != *last.after && map->fields != recorded(first, map->fields)) {
      out_.kept.push_back(map->name());
      return {};
    }
    VT_TRY(db::set_variant(c, first));
    reset_.push_back(&first);
    resets.push_back({&first, map->name(), !first.archived && map->status == db::MapStatus::Archived});
    return {};
  }

  // Out of the archive when the tidy-up put the map there; then onto the
  // rename list when its file name is not the one it should have.
  Status place(const Reset& r) {
    const int64_t id = r.first->map_id;
    if (r.unarchive) {
      Status back = unarchive(id);
      if (!back) {
        out_.problems.push_back(problem(r.name, back.error()));
        failed_.insert(id);
        return {};
      }
    }
    VT_TRY_ASSIGN(auto now, look_up(id));
    if (now && wanted_name(*r.first, *now) != now->filename) renames_.push_back({id, r.first});
    return {};
  }

  Status unarchive(int64_t id) {
    VT_TRY_ASSIGN(const db::MapRecord* rec, record(id));
    return archive::return_from_archive(db_, ugc_, *rec);
  }

  // Passes over the maps whose file name must change: one that fails while
  // another succeeds may wait for that other's name (a chain), so it is
  // tried again; a pass that renames nothing ends them (a swap stays).
  Status renames() {
    if (renames_.empty()) return {};
    VT_TRY_ASSIGN(rename::BatchNames names, rename::BatchNames::read(db_));
    std::vector<Rename> list = renames_;
    for (;;) {
      std::vector<Rename> failed;
      std::vector<std::string> texts;
      bool renamed = false;
      for (const Rename& r : list) {
        VT_TRY_ASSIGN(auto map, look_up(r.id));
        if (!map) continue;
        const std::string want = wanted_name(*r.entry, *map);
        if (want == map->filename) continue;
        Status s = rename::rename_map_file(db_, ugc_, r.id, map->filename, want, db::RenameSource::Restore, &names);
        if (s) {
          renamed = true;
        } else {
          failed.push_back(r);
          texts.push_back(problem(map->name(), s.error()));
        }
      }
      if (renamed && !failed.empty()) {
        list = std::move(failed);
        continue;
      }
      out_.problems.insert(out_.problems.end(), texts.begin(), texts.end());
      for (const Rename& r : failed) failed_.insert(r.id);
      return {};
    }
  }

  // After the renames, which derive a hint from the new name: the recorded
  // hint wins.
  Status hints() {
    if (reset_.empty()) return {};
    return db_.with([&](db::Conn& c) -> Status {
      VT_TRY_ASSIGN(db::Tx tx, c.begin());
      for (const db::Entry* e : reset_) VT_TRY(db::set_category_hint_value(c, e->map_id, e->category_hint));
      return tx.commit();
    });
  }

  // What stays: the entries of maps that a staying merge took away, then
  // each reset entry whose map failed, its `after` now the map's values.
  Status store() {
    return db_.with([&](db::Conn& c) -> Status {
      Journal rest;
      rest.entries = kept_entries_;
      for (const db::Entry* e : reset_) {
        if (!failed_.count(e->map_id)) continue;
        db::Entry copy = *e;
        VT_TRY_ASSIGN(auto now, map_now(c, e->map_id));
        copy.after = now ? std::optional<db::Fields>(now->fields) : std::nullopt;
        rest.entries.push_back(std::move(copy));
      }
      rest.merges = staying_merges_;
      rest.duplicates = staying_duplicates_;
      return save_journal(c, rest);
    });
  }

  std::vector<db::Entry> reset_entries() const {
    std::vector<db::Entry> out;
    for (const db::Entry* e : reset_) out.push_back(*e);
    return out;
  }
  std::vector<int64_t> failed_ids() const { return {failed_.begin(), failed_.end()}; }

  struct Rename {
    int64_t id;
    const db::Entry* entry;
  };

  db::Db& db_;
  const fs::path& ugc_;
  Journal journal_;
  UndoResult out_;
  uint64_t steps_back_ = 0;
  std::vector<MergeRecord> staying_merges_;
  std::vector<db::Duplicate> staying_duplicates_;
  std::vector<db::Entry> kept_entries_;
  std::vector<const db::Entry*> reset_;
  std::unordered_set<int64_t> failed_;
  std::vector<Rename> renames_;
  std::optional<std::unordered_map<int64_t, db::MapRecord>> library_;
};

}  // namespace

Result<UndoResult> undo_last(db::Db& db, const fs::path& ugc) { return Undo(db, ugc).run(); }

}  // namespace vantrel::cleanup
