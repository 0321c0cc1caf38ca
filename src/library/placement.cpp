#include "library/placement.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>

#include "core/io.hpp"
#include "core/language.hpp"
#include "db/map_record.hpp"
#include "db/filename_ops.hpp"
#include "db/map_writes.hpp"
#include "db/versions.hpp"
#include "library/fs.hpp"
#include "core/logging.hpp"
#include "naming/file_name.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"

namespace vantrel::placement {
namespace fs = std::filesystem;
namespace {

constexpr const char* kTarget = "quorvik_lib::placement";

std::string lower_trimmed(std::string_view s) { return text::to_lower(text::trim(s)); }

PlacedMap placed_from(const db::MapRecord& r) {
  PlacedMap m;
  m.id = r.id;
  m.filename = r.filename;
  m.game_mode = r.game_mode;
  m.status = r.status;
  m.standby = r.standby;
  m.pubg_prefix = r.pubg_prefix;
  return m;
}

// The base name: the file name without its stored prefix when it begins with it.
std::string base_name(const PlacedMap& m) {
  if (m.pubg_prefix && !m.pubg_prefix->empty() && m.filename.size() >= m.pubg_prefix->size() &&
      m.filename.compare(0, m.pubg_prefix->size(), *m.pubg_prefix) == 0)
    return m.filename.substr(m.pubg_prefix->size());
  return m.filename;
}

Error not_found_playlist() { return Error::user("Diese Playlist gibt es nicht mehr.", "This playlist no longer exists."); }

// Whether a name is free for `map_id` in the catalog: no other map bears it,
// no stored version file bears it.
Result<bool> catalog_name_free(db::Db& db, std::string_view name, int64_t map_id) {
  VT_TRY_ASSIGN(auto g, db.lock());
  VT_TRY_ASSIGN(auto ids, db::find_map_by_filename(g.conn(), name));
  for (int64_t id : ids)
    if (id != map_id) return false;
  VT_TRY_ASSIGN(bool taken, db::stored_filename_taken(g.conn(), name));
  return !taken;
}

}  // namespace

bool Plan::any_in_game() const {
  return std::any_of(entries.begin(), entries.end(), [](const PlanEntry& e) { return !e.standby; });
}

bool Plan::empties_game() const { return (!entries.empty() || !skipped.empty()) && !any_in_game(); }

std::string prefix_for(int64_t k, int width) {
  std::string digits = std::to_string(k);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
  digits.push_back(' ');
  return digits;
}

bool differs(const PlanEntry& e, const PlacedMap& m) {
  return e.standby != m.standby || e.filename != m.filename || e.prefix != m.pubg_prefix;
}

std::vector<std::pair<const PlanEntry*, const PlacedMap*>> differences(const Plan& plan) {
  std::vector<std::pair<const PlanEntry*, const PlacedMap*>> out;
  for (const auto& e : plan.entries) {
    auto it = plan.maps.find(e.map_id);
    if (it == plan.maps.end()) continue;  // every entry's map is there
    if (differs(e, it->second)) out.emplace_back(&e, &it->second);
  }
  return out;
}

std::optional<fs::path> status_folder(const fs::path& ugc, db::MapStatus status, bool standby) {
  switch (status) {
    case db::MapStatus::Installed: return standby ? ugc / kStandby : ugc;
    case db::MapStatus::Archived: return ugc / kArchive;
    case db::MapStatus::Trashed: return ugc / kTrash;
    case db::MapStatus::Wishlist: break;
  }
  return std::nullopt;
}

std::unordered_set<std::string> folder_names(const fs::path& folder) {
  std::unordered_set<std::string> out;
  for (const auto& name : libfs::list_names(folder))
    if (text::is_valid_utf8(name)) out.insert(text::to_lower(name));
  return out;
}

Error empty_game_error(bool categories) {
  if (categories)
    return Error::user(
        "Danach laege keine Map mehr in PUBG – in der gewaehlten Kategorie ist keine installierte Map. Waehle „Alle "
        "Maps“ oder eine andere Kategorie.",
        "Afterwards no map would be left in PUBG — the chosen category has no installed map. Choose “All maps” or "
        "another category.");
  return Error::user(
      "Danach laege keine Map mehr in PUBG – die gewaehlte Playlist enthaelt keine installierte Map. Waehle „Alle "
      "Maps“ oder nimm Maps auf.",
      "Afterwards no map would be left in PUBG — the chosen playlist has no installed map. Choose “All maps” or add "
      "maps.");
}

Result<Plan> plan(db::Db& db, const fs::path& ugc, const std::optional<db::PubgSelection>& selection) {
  VT_TRY_ASSIGN(std::vector<db::MapRecord> records, db::list_maps(db));
  VT_TRY_ASSIGN(std::vector<db::PlaylistInfo> playlists, db::list_playlists(db));
  db::PubgSelection sel;
  if (selection) {
    sel = *selection;
  } else {
    VT_TRY_ASSIGN(auto g, db.lock());
    VT_TRY_ASSIGN(sel, db::pubg_selection(g.conn()));
  }

  Plan out;
  out.is_categories = sel.kind == db::PubgSelection::Kind::Categories;

  const db::PlaylistInfo* active = nullptr;
  if (sel.kind == db::PubgSelection::Kind::Playlist) {
    for (const auto& p : playlists)
      if (p.id == sel.playlist_id) active = &p;
    if (!active) return not_found_playlist();
  }

  std::unordered_set<std::string> selected_names;
  if (out.is_categories)
    for (const auto& n : sel.categories) selected_names.insert(lower_trimmed(n));

  std::unordered_set<int64_t> members;
  if (active) members.insert(active->map_ids.begin(), active->map_ids.end());

  std::vector<const PlacedMap*> candidates;
  out.maps.reserve(records.size());
  for (const auto& r : records) {
    auto [it, _] = out.maps.emplace(r.id, placed_from(r));
    const PlacedMap& m = it->second;
    if (m.status == db::MapStatus::Installed) {
      // A stored name that is no plain file name names no file of ours.
      auto place = platform::join_child(m.standby ? ugc / kStandby : ugc, m.filename);
      if (place && libfs::is_file_following(*place))
        candidates.push_back(&m);
      else
        out.missing.push_back(m.filename);
    } else if (m.status == db::MapStatus::Archived) {
      if (!members.empty() && members.count(m.id)) out.archived_members.push_back(m.filename);
    }
  }
  std::sort(candidates.begin(), candidates.end(),
            [](const PlacedMap* a, const PlacedMap* b) { return a->id < b->id; });

  std::unordered_set<int64_t> candidate_ids;
  for (const auto* m : candidates) candidate_ids.insert(m->id);

  std::unordered_set<int64_t> category_members;
  if (out.is_categories && !selected_names.empty())
    for (const auto* m : candidates)
      if (selected_names.count(lower_trimmed(m->game_mode.value_or("")))) category_members.insert(m->id);

  // Numbering playlists: the active playlist, else every favourites list.
  std::vector<const db::PlaylistInfo*> numbering;
  if (active) {
    numbering.push_back(active);
  } else {
    for (const auto& p : playlists)
      if (p.is_favorites) numbering.push_back(&p);
    std::stable_sort(numbering.begin(), numbering.end(), [](const db::PlaylistInfo* a, const db::PlaylistInfo* b) {
      return a->position != b->position ? a->position < b->position : a->id < b->id;
    });
  }
  std::vector<int64_t> numbered;
  std::unordered_set<int64_t> taken_ids;
  for (const auto* p : numbering)
    for (int64_t id : p->map_ids) {
      if (!candidate_ids.count(id) || taken_ids.count(id)) continue;
      if (out.is_categories && !category_members.count(id)) continue;
      taken_ids.insert(id);
      numbered.push_back(id);
    }
  const int width = numbered.size() >= 100 ? 3 : 2;
  std::unordered_map<int64_t, int64_t> number_of;
  for (std::size_t k = 0; k < numbered.size(); ++k) number_of[numbered[k]] = static_cast<int64_t>(k + 1);

  std::unordered_set<std::string> standby_names = folder_names(ugc / kStandby);
  std::unordered_set<std::string> given;

  for (const auto* m : candidates) {
    bool in_game;
    switch (sel.kind) {
      case db::PubgSelection::Kind::Playlist: in_game = false; break;
      case db::PubgSelection::Kind::Categories: in_game = category_members.count(m->id) > 0; break;
      default: in_game = true; break;
    }
    auto num = number_of.find(m->id);
    if (num != number_of.end()) in_game = true;
    std::string base = base_name(*m);

    if (in_game) {
      PlanEntry e;
      if (num != number_of.end()) e.prefix = prefix_for(num->second, width);
      e.filename = e.prefix.value_or("") + base;
      e.map_id = m->id;
      e.standby = false;
      out.entries.push_back(std::move(e));
    } else if (m->standby) {
      out.entries.push_back(PlanEntry{m->filename, std::nullopt, m->id, true});
    } else {
      std::string second = std::string(naming::strip_pugc_extension(base)) + " #" + std::to_string(m->id) + ".pugc";
      bool placed = false;
      for (const std::string* name : {&base, &second}) {
        std::string lower = text::to_lower(*name);
        if (standby_names.count(lower) || given.count(lower)) continue;
        VT_TRY_ASSIGN(bool free, catalog_name_free(db, *name, m->id));
        if (!free) continue;
        out.entries.push_back(PlanEntry{*name, std::nullopt, m->id, true});
        given.insert(std::move(lower));
        placed = true;
        break;
      }
      if (!placed)
        out.skipped.push_back(
            SkippedMap{m->id, m->filename, tr("Kein freier Name in _Standby", "No free name in _Standby")});
    }
  }
  return out;
}

bool is_aligned(db::Db& db, const fs::path& ugc) {
  auto p = plan(db, ugc);
  if (!p) return false;
  if (!p->skipped.empty()) return false;
  if (!p->entries.empty() && !p->any_in_game()) return false;
  return differences(*p).empty();
}

namespace {

// Whether the destination name is held by something other than the source
// itself: an entry of the destination folder with the same lower-cased name
// (the source's own entry does not count, so a change of letter case alone
// is never blocked), another map's row, or a stored version file.
Result<bool> target_taken(db::Db& db, const fs::path& source, const fs::path& dest_folder, const std::string& target,
                          int64_t map_id) {
  std::string lower = text::to_lower(target);
  for (const auto& name : libfs::list_names(dest_folder)) {
    if (!text::is_valid_utf8(name) || text::to_lower(name) != lower) continue;
    if (!libfs::same_file(source, dest_folder / name)) return true;
  }
  VT_TRY_ASSIGN(bool free, catalog_name_free(db, target, map_id));
  return !free;
}

}  // namespace

Result<AlignOutcome> align(db::Db& db, const fs::path& ugc) {
  VT_TRY_ASSIGN(Plan p, plan(db, ugc));
  if (p.empties_game()) return empty_game_error(p.is_categories);

  AlignOutcome outcome;
  outcome.skipped = p.skipped;
  auto pending = differences(p);

  while (true) {
    bool progress = false;
    std::vector<std::pair<const PlanEntry*, const PlacedMap*>> kept;
    for (const auto& [e, m] : pending) {
      auto src_folder = status_folder(ugc, m->status, m->standby);
      if (!src_folder) continue;  // only installed maps are candidates
      fs::path dest_folder = e->standby ? ugc / kStandby : ugc;
      auto source = io::child_path(*src_folder, m->filename);
      auto dest = io::child_path(dest_folder, e->filename);
      if (!source || !dest) {
        outcome.skipped.push_back(
            SkippedMap{m->id, m->filename, error::user_message(!source ? source.error() : dest.error())});
        continue;
      }

      VT_TRY_ASSIGN(bool taken, target_taken(db, *source, dest_folder, e->filename, m->id));
      if (taken) {
        kept.emplace_back(e, m);
        continue;
      }
      Status made = libfs::create_folders(dest_folder);
      if (made) made = libfs::move_noreplace(*source, *dest);
      if (!made) {
        // A file that appeared at the target since the test is never
        // replaced: the map waits like one whose target is taken.
        if (made.error().kind() == ErrorKind::Io && made.error().io_kind() == IoKind::AlreadyExists) {
          kept.emplace_back(e, m);
          continue;
        }
        outcome.skipped.push_back(SkippedMap{m->id, m->filename, error::user_message(made.error())});
        continue;
      }
      Status written = db.with([&](db::Conn& c) { return db::set_placement(c, m->id, e->filename, e->standby, e->prefix); });
      if (written) {
        ++outcome.moved;
        progress = true;
        continue;
      }
      Status back = libfs::move_noreplace(*dest, *source);
      if (!back)
        log::error(kTarget, "Datei ließ sich nicht zurücklegen: {} → {} ({})", dest->string(), source->string(),
                   back.error().display());
      outcome.skipped.push_back(SkippedMap{m->id, m->filename, error::user_message(written.error())});
    }
    if (progress && !kept.empty()) {
      pending = std::move(kept);
      continue;
    }
    for (const auto& [e, m] : kept)
      outcome.skipped.push_back(SkippedMap{m->id, m->filename,
                                           is_german() ? "„" + e->filename + "“ ist belegt"
                                                       : "“" + e->filename + "” is taken"});
    break;
  }
  return outcome;
}

Result<AlignOutcome> resync(db::Db& db, const fs::path& ugc) {
  VT_TRY_ASSIGN(Plan p, plan(db, ugc));
  if (p.empties_game()) return AlignOutcome{};
  return align(db, ugc);
}

PlacementPreview preview(const Plan& p) {
  PlacementPreview out;
  std::vector<const PlanEntry*> numbered;
  for (const auto& e : p.entries) {
    if (e.standby)
      ++out.parked;
    else
      ++out.in_pubg;
    if (e.prefix) numbered.push_back(&e);
  }
  out.missing = p.missing;
  out.archived_members = p.archived_members;
  out.empty_pubg = p.empties_game();
  // Byte order of prefix, then name; one plan's prefixes share a width, so
  // this is number order. A total order on distinct entries.
  std::sort(numbered.begin(), numbered.end(), [](const PlanEntry* a, const PlanEntry* b) {
    if (*a->prefix != *b->prefix) return *a->prefix < *b->prefix;
    return a->filename < b->filename;
  });
  for (const auto* e : numbered) out.numbered.push_back(e->filename);
  if (!numbered.empty()) {
    std::string last = text::to_lower(numbered.back()->filename);
    for (const auto& e : p.entries)
      if (!e.standby && !e.prefix && text::to_lower(e.filename) < last) ++out.ahead;
  }
  auto diffs = differences(p);
  for (const auto& [e, m] : diffs) {
    if (m->standby && !e->standby)
      ++out.to_pubg;
    else if (!m->standby && e->standby)
      ++out.to_standby;
    else if (!m->standby && !e->standby)
      ++out.renumbered;
  }
  out.changes = diffs.size() + p.skipped.size();
  return out;
}

void after_change(db::Db& db, const fs::path& ugc, bool was_aligned) {
  if (!was_aligned) {
    log::info(kTarget, "Nicht angeglichen: der Stand passte schon vorher nicht zur Auswahl");
    return;
  }
  auto r = resync(db, ugc);
  if (!r) {
    log::warn(kTarget, "Angleichen fehlgeschlagen: {}", r.error().display());
    return;
  }
  if (!r->skipped.empty()) {
    std::string list = "[";
    for (std::size_t i = 0; i < r->skipped.size(); ++i) {
      const auto& s = r->skipped[i];
      if (i) list += ", ";
      list += "SkippedMap { id: " + std::to_string(s.id) + ", filename: \"" + s.filename + "\", reason: \"" +
              s.reason + "\" }";
    }
    list += "]";
    log::warn(kTarget, "Angleichen: {} Maps übersprungen ({})", r->skipped.size(), list);
  }
}

}  // namespace vantrel::placement
