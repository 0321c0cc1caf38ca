#include "library/placement.hpp"

#include <sqlite3.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include <fmt/format.h>

#include "core/io.hpp"
#include "core/language.hpp"
#include "db/categories.hpp"
#include "db/db.hpp"
#include "db/derived_library.hpp"
#include "db/map_record.hpp"
#include "library/aligner.hpp"
#include "library/catalog_names.hpp"
#include "core/logging.hpp"
#include "db/map_category.hpp"
#include "naming/category_hint.hpp"
#include "naming/file_name.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"

namespace vantrel::placement {
namespace fs = std::filesystem;
namespace {

constexpr const char* kTarget = "quorvik_lib::placement";

std::string lower_trimmed(std::string_view s) { return text::to_lower(text::trim(s)); }

// The base name: the file name without its stored prefix when it begins with it.
std::string base_name(const PlacedMap& m) {
  if (m.pubg_prefix && !m.pubg_prefix->empty() && m.filename.size() >= m.pubg_prefix->size() &&
      m.filename.compare(0, m.pubg_prefix->size(), *m.pubg_prefix) == 0)
    return m.filename.substr(m.pubg_prefix->size());
  return m.filename;
}

Error not_found_playlist() { return Error::user("Diese Playlist gibt es nicht mehr.", "This playlist no longer exists."); }

// The entries of one folder by name, from one listing; a folder that cannot
// be listed has none. Also the lower-cased names (names that are not valid
// UTF-8 left out), which _Standby's listing needs.
struct Listing {
  std::vector<platform::FolderEntry> entries;
  std::unordered_map<std::string_view, platform::EntryKind> kinds;  // views into `entries`
  std::unordered_set<std::string> lower_names;
};

// The listing of a folder, kept while the folder's modification time stays:
// every command that changes a map plans twice (before and after), and
// reading a game folder of 10,000 files was the larger part of each plan.
// Any entry made, removed or renamed in the folder moves its time. A listing
// read in the same clock tick as the folder's time is not kept, since a
// change later in that tick would leave the time as it was.
std::shared_ptr<const Listing> read_listing(const fs::path& folder, bool lower) {
  struct Kept {
    struct timespec mtime {};
    dev_t dev = 0;
    ino_t ino = 0;
    bool lower = false;
    std::shared_ptr<const Listing> listing;
  };
  static std::mutex mu;
  static std::unordered_map<std::string, Kept> kept;
  struct timespec started {};
  clock_gettime(CLOCK_REALTIME_COARSE, &started);
  struct stat st {};
  const bool stamped = ::stat(folder.c_str(), &st) == 0;
  auto same_time = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
  if (stamped) {
    std::lock_guard<std::mutex> hold(mu);
    auto it = kept.find(folder.string());
    if (it != kept.end() && it->second.dev == st.st_dev && it->second.ino == st.st_ino &&
        same_time(it->second.mtime, st.st_mtim) && (it->second.lower || !lower))
      return it->second.listing;
  }
  auto out = std::make_shared<Listing>();
  if (auto entries = platform::list_folder(folder)) {
    out->entries = std::move(entries).value();
    out->kinds.reserve(out->entries.size());
    for (const auto& e : out->entries) out->kinds.emplace(e.name, e.kind);
    if (lower) {
      out->lower_names.reserve(out->entries.size());
      for (const auto& e : out->entries)
        if (text::is_valid_utf8(e.name)) out->lower_names.insert(text::to_lower(e.name));
    }
  }
  const bool settled = started.tv_sec > st.st_mtim.tv_sec ||
                       (started.tv_sec == st.st_mtim.tv_sec && started.tv_nsec > st.st_mtim.tv_nsec);
  if (stamped && settled) {
    std::lock_guard<std::mutex> hold(mu);
    kept[folder.string()] = Kept{st.st_mtim, st.st_dev, st.st_ino, lower, out};
  }
  return out;
}

// Whether `folder` joined with the catalog name `name` names an existing file
// (links followed; a folder does not count). The listing answers for plain
// files and folders; links, types the listing does not tell and names it
// does not hold verbatim are asked of the file system.
bool names_file(const Listing& listing, const fs::path& folder, const std::string& name) {
  // A stored name that is no plain file name names no file of ours.
  if (!platform::is_plain_name(name)) return false;
  if (auto it = listing.kinds.find(name); it != listing.kinds.end()) {
    if (it->second == platform::EntryKind::File) return true;
    if (it->second != platform::EntryKind::Unknown) return false;
  }
  return platform::is_file_following(folder / name);
}

// What planning reads of the catalog: the fields of the library records that
// placement looks at, taken from the kept library (its categories follow the
// library's one rule, db/map_category.hpp).
struct PlacementRows {
  std::vector<PlacedMap> maps;                          // ascending id
  std::vector<std::optional<std::string>> display_names;  // beside `maps`
};

Result<PlacementRows> placement_rows(db::Db& db, bool with_categories) {
  PlacementRows out;
  VT_TRY_ASSIGN(auto g, db.lock());
  VT_TRY_ASSIGN(const db::DerivedLibrary* lib, db::derived_library(g.conn()));
  const auto& by_id = lib->by_id();
  out.maps.reserve(by_id.size());
  out.display_names.reserve(by_id.size());
  for (const db::MapRecord* r : by_id) {
    PlacedMap& m = out.maps.emplace_back();
    m.id = r->id;
    m.filename = r->filename;
    m.status = r->status;
    m.standby = r->standby;
    m.pubg_prefix = r->pubg_prefix;
    if (with_categories) m.game_mode = r->game_mode;
    out.display_names.push_back(r->display_name);
  }
  return out;
}

// Library order (display name, none first, then file name, both NOCASE,
// then id) for the few file names a plan lists; `rows` are indexes into
// `all.maps`.
std::vector<std::string> in_library_order(std::vector<std::size_t> rows, const PlacementRows& all) {
  std::sort(rows.begin(), rows.end(), [&](std::size_t a, std::size_t b) {
    const auto& na = all.display_names[a];
    const auto& nb = all.display_names[b];
    if (na.has_value() != nb.has_value()) return !na.has_value();
    if (na) {
      if (int r = db::nocase_compare(*na, *nb); r != 0) return r < 0;
    }
    if (int r = db::nocase_compare(all.maps[a].filename, all.maps[b].filename); r != 0) return r < 0;
    return all.maps[a].id < all.maps[b].id;
  });
  std::vector<std::string> out;
  out.reserve(rows.size());
  for (std::size_t i : rows) out.push_back(all.maps[i].filename);
  return out;
}

Result<Plan> plan_with_names(db::Db& db, const fs::path& ugc, const std::optional<db::PubgSelection>& selection,
                             LazyNames& names);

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

Result<fs::path> checked_status_folder(const fs::path& ugc, std::string_view sub) {
  fs::path folder = ugc / std::string(sub);
  if (platform::exists_nofollow(folder) && !platform::is_dir_nofollow(folder))
    return Error::user(fmt::format("„{}“ ist kein Ordner.", folder.string()),
                       fmt::format("“{}” is not a folder.", folder.string()));
  return folder;
}

Status check_status_folders(const fs::path& ugc) {
  for (const char* sub : {kStandby, kArchive, kTrash}) VT_TRY(checked_status_folder(ugc, sub));
  return {};
}

std::shared_ptr<const std::unordered_set<std::string>> folder_names(const fs::path& folder) {
  std::shared_ptr<const Listing> listing = read_listing(folder, true);
  return std::shared_ptr<const std::unordered_set<std::string>>(listing, &listing->lower_names);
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
  LazyNames names(db);
  return plan_with_names(db, ugc, selection, names);
}

namespace {

// The game folder and _Standby by name, listed on a second thread while the
// catalog is read (one listing of each folder instead of a stat per map).
// The names in _Standby are kept lower-cased, names that are not valid UTF-8
// left out.
struct GameFolders {
  fs::path standby_folder;
  std::shared_ptr<const Listing> root, standby;
  const std::unordered_set<std::string>& standby_names() const { return standby->lower_names; }
};
void list_game_folders(const fs::path& ugc, GameFolders& out) {
  out.root = read_listing(ugc, false);
  out.standby = read_listing(out.standby_folder, true);
}

// What the selection asks of the plan.
struct Wanted {
  db::PubgSelection sel;
  const db::PlaylistInfo* active = nullptr;      // the chosen playlist (kind Playlist)
  std::unordered_set<std::string> category_names;  // trimmed, lower-cased (kind Categories)
  std::unordered_set<int64_t> members;            // of the active playlist
};

// Step 1: the selection given, else the stored one, resolved against the
// playlists read.
Result<Wanted> resolve_selection(db::Db& db, const std::optional<db::PubgSelection>& selection,
                                 const std::vector<db::PlaylistInfo>& playlists) {
  Wanted w;
  if (selection) {
    w.sel = *selection;
  } else {
    VT_TRY_ASSIGN(auto g, db.lock());
    VT_TRY_ASSIGN(w.sel, db::pubg_selection(g.conn()));
  }
  if (w.sel.kind == db::PubgSelection::Kind::Playlist) {
    for (const auto& p : playlists)
      if (p.id == w.sel.playlist_id) w.active = &p;
    if (!w.active) return not_found_playlist();
    w.members.insert(w.active->map_ids.begin(), w.active->map_ids.end());
  }
  if (w.sel.kind == db::PubgSelection::Kind::Categories)
    for (const auto& n : w.sel.categories) w.category_names.insert(lower_trimmed(n));
  return w;
}

// Step 2: sorts the rows into candidates (installed, their file where the
// catalog says), missing files and archived members of the playlist, and
// moves the records into the plan. The rows come in ascending id, so the
// candidates do too; the file names the plan lists are taken before the
// records move.
std::vector<const PlacedMap*> classify(PlacementRows& rows, const GameFolders& folders, const fs::path& ugc,
                                       const Wanted& w, Plan& out) {
  std::vector<std::size_t> missing, archived;
  std::vector<int64_t> candidate_order;
  for (std::size_t i = 0; i < rows.maps.size(); ++i) {
    const PlacedMap& m = rows.maps[i];
    if (m.status == db::MapStatus::Installed) {
      if (m.standby ? names_file(*folders.standby, folders.standby_folder, m.filename)
                    : names_file(*folders.root, ugc, m.filename))
        candidate_order.push_back(m.id);
      else
        missing.push_back(i);
    } else if (m.status == db::MapStatus::Archived) {
      if (!w.members.empty() && w.members.count(m.id)) archived.push_back(i);
    }
  }
  out.missing = in_library_order(std::move(missing), rows);
  out.archived_members = in_library_order(std::move(archived), rows);
  out.maps.reserve(rows.maps.size());
  for (auto& m : rows.maps) {
    int64_t id = m.id;
    out.maps.emplace(id, std::move(m));
  }
  std::vector<const PlacedMap*> candidates;
  candidates.reserve(candidate_order.size());
  for (int64_t id : candidate_order) candidates.push_back(&out.maps.at(id));
  return candidates;
}

// The in-game numbers of the candidates and the width of their prefix.
struct Numbers {
  std::unordered_map<int64_t, int64_t> of;
  int width = 2;
};

// Step 3: numbers the candidates in the order of the numbering playlists
// (the active playlist, else every favourites list), each map once; with a
// categories selection only the category's members.
Numbers number(const std::vector<const PlacedMap*>& candidates, const std::unordered_set<int64_t>& category_members,
               const std::vector<db::PlaylistInfo>& playlists, const Wanted& w, bool is_categories) {
  std::unordered_set<int64_t> candidate_ids;
  for (const auto* m : candidates) candidate_ids.insert(m->id);
  std::vector<const db::PlaylistInfo*> numbering;
  if (w.active) {
    numbering.push_back(w.active);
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
      if (is_categories && !category_members.count(id)) continue;
      taken_ids.insert(id);
      numbered.push_back(id);
    }
  Numbers out;
  out.width = numbered.size() >= 100 ? 3 : 2;
  for (std::size_t k = 0; k < numbered.size(); ++k) out.of[numbered[k]] = static_cast<int64_t>(k + 1);
  return out;
}

// Step 4: a name in _Standby for a map the game must not see: its base name,
// else the base name marked with its id, whichever is free in the folder,
// among the names given before and in the catalog. None when neither is.
Result<std::optional<std::string>> standby_name(const PlacedMap& m, std::string base, const GameFolders& folders,
                                                const std::unordered_set<std::string>& given, LazyNames& names,
                                                const Plan& out) {
  std::string second;  // made only when the base is not free
  for (std::string* name : {&base, &second}) {
    if (name == &second) {
      // A name that already carries the map's mark keeps it: marked again on
      // every move, it would grow by one mark each time.
      const std::string mark = " #" + std::to_string(m.id);
      std::string_view stem = naming::strip_pugc_extension(base);
      second = stem.ends_with(mark) ? base : std::string(stem) + mark + ".pugc";
    }
    std::string lower = text::to_lower(*name);
    if (folders.standby_names().count(lower) || given.count(lower)) continue;
    VT_TRY_ASSIGN(CatalogNames * catalog_names, names.get(out.maps));
    if (!catalog_names->free_for(fold(*name), m.id)) continue;
    return std::optional<std::string>(std::move(*name));
  }
  return std::optional<std::string>();
}

Result<Plan> plan_with_names(db::Db& db, const fs::path& ugc, const std::optional<db::PubgSelection>& selection,
                             LazyNames& names) {
  // The future waits in its destructor, so an early return leaves no thread
  // behind.
  GameFolders folders;
  VT_TRY_ASSIGN(folders.standby_folder, checked_status_folder(ugc, kStandby));
  std::future<void> listed = std::async(std::launch::async, [&] { list_game_folders(ugc, folders); });

  VT_TRY_ASSIGN(std::vector<db::PlaylistInfo> playlists, db::list_playlists(db));
  VT_TRY_ASSIGN(Wanted w, resolve_selection(db, selection, playlists));
  Plan out;
  out.is_categories = w.sel.kind == db::PubgSelection::Kind::Categories;
  // Only a categories selection looks at the maps' categories.
  VT_TRY_ASSIGN(PlacementRows rows, placement_rows(db, out.is_categories));
  listed.get();

  const std::vector<const PlacedMap*> candidates = classify(rows, folders, ugc, w, out);
  std::unordered_set<int64_t> category_members;
  if (out.is_categories && !w.category_names.empty())
    for (const auto* m : candidates)
      if (w.category_names.count(lower_trimmed(m->game_mode.value_or("")))) category_members.insert(m->id);
  const Numbers numbers = number(candidates, category_members, playlists, w, out.is_categories);

  std::unordered_set<std::string> given;
  for (const auto* m : candidates) {
    bool in_game;
    switch (w.sel.kind) {
      case db::PubgSelection::Kind::Playlist: in_game = false; break;
      case db::PubgSelection::Kind::Categories: in_game = category_members.count(m->id) > 0; break;
      default: in_game = true; break;
    }
    auto num = numbers.of.find(m->id);
    if (num != numbers.of.end()) in_game = true;
    std::string base = base_name(*m);

    if (in_game) {
      PlanEntry e;
      if (num != numbers.of.end()) {
        e.prefix = prefix_for(num->second, numbers.width);
        e.filename = *e.prefix + std::string(naming::without_game_number(base));
      } else {
        e.filename = std::move(base);
      }
      e.map_id = m->id;
      e.standby = false;
      out.entries.push_back(std::move(e));
    } else if (m->standby) {
      out.entries.push_back(PlanEntry{m->filename, std::nullopt, m->id, true});
    } else {
      VT_TRY_ASSIGN(std::optional<std::string> name, standby_name(*m, std::move(base), folders, given, names, out));
      if (!name) {
        out.skipped.push_back(
            SkippedMap{m->id, m->filename, tr("Kein freier Name in _Standby", "No free name in _Standby")});
        continue;
      }
      given.insert(text::to_lower(*name));
      out.entries.push_back(PlanEntry{std::move(*name), std::nullopt, m->id, true});
    }
  }
  return out;
}

}  // namespace

namespace {

std::optional<uint64_t> generation_of(db::Db& db) {
  auto g = db.lock();
  if (!g) return std::nullopt;
  return g->conn().generation();
}

// The answer of the last `is_aligned`, kept while the catalog generation and
// both game folders' listings stay: a change of one map asks it first, and
// with nothing changed since the last command it needs no plan.
struct AlignedMark {
  const db::Db* db = nullptr;
  std::string ugc;
  uint64_t generation = 0;
  std::shared_ptr<const Listing> root, standby;  // held, so that their addresses stay theirs
  bool aligned = false;
};

}  // namespace

bool is_aligned(db::Db& db, const fs::path& ugc) {
  static std::mutex mu;
  static AlignedMark mark;
  const std::optional<uint64_t> before = generation_of(db);
  const auto root = read_listing(ugc, false);
  const auto standby = read_listing(ugc / kStandby, true);
  if (before) {
    std::lock_guard<std::mutex> hold(mu);
    if (mark.db == &db && mark.ugc == ugc.string() && mark.generation == *before && mark.root == root &&
        mark.standby == standby)
      return mark.aligned;
  }
  auto p = plan(db, ugc);
  if (!p) return false;
  const bool aligned = p->skipped.empty() && (p->entries.empty() || p->any_in_game()) && differences(*p).empty();
  // Kept only when nothing wrote while planning.
  if (before && generation_of(db) == before) {
    std::lock_guard<std::mutex> hold(mu);
    mark = AlignedMark{&db, ugc.string(), *before, root, standby, aligned};
  }
  return aligned;
}

namespace {

// Carries out a plan whose guard has passed. `names` are the catalog's names
// as the plan saw them, when it needed them.
Result<AlignOutcome> carry_out(db::Db& db, const fs::path& ugc, const Plan& p, LazyNames& names) {
  auto pending = differences(p);
  AlignOutcome outcome;
  outcome.skipped = p.skipped;
  if (pending.empty()) return outcome;
  VT_TRY_ASSIGN(CatalogNames * catalog_names, names.get(p.maps));
  VT_TRY(carry_out_moves(db, ugc, *catalog_names, std::move(pending), outcome));
  return outcome;
}

// Tells whether the catalog was written since: the connection's count of
// changed rows covers every write of this program (all go through the one
// connection), the data version the commits of other connections.
struct CatalogMark {
  int64_t changes = 0;
  int64_t data_version = 0;
  bool operator==(const CatalogMark&) const = default;
};

Result<CatalogMark> catalog_mark(db::Conn& c) {
  CatalogMark m;
  m.changes = sqlite3_total_changes64(c.raw());
  VT_TRY_ASSIGN(m.data_version, c.query_int("PRAGMA data_version"));
  return m;
}

// Whether a plan of `a` is a plan of `b`: planning looks only at the kind,
// the playlist's id and the categories' trimmed lower-cased forms as a set.
bool plans_alike(const db::PubgSelection& a, const db::PubgSelection& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case db::PubgSelection::Kind::Playlist: return a.playlist_id == b.playlist_id;
    case db::PubgSelection::Kind::Categories: {
      std::set<std::string> x, y;
      for (const auto& n : a.categories) x.insert(lower_trimmed(n));
      for (const auto& n : b.categories) y.insert(lower_trimmed(n));
      return x == y;
    }
    case db::PubgSelection::Kind::All: break;
  }
  return true;
}

}  // namespace

Result<AlignOutcome> align(db::Db& db, const fs::path& ugc) {
  LazyNames names(db);
  VT_TRY_ASSIGN(Plan p, plan_with_names(db, ugc, std::nullopt, names));
  if (p.empties_game()) return empty_game_error(p.is_categories);
  return carry_out(db, ugc, p, names);
}

Result<AlignOutcome> resync(db::Db& db, const fs::path& ugc) {
  LazyNames names(db);
  VT_TRY_ASSIGN(Plan p, plan_with_names(db, ugc, std::nullopt, names));
  if (p.empties_game()) return AlignOutcome{};
  return carry_out(db, ugc, p, names);
}

Result<AlignOutcome> store_and_align(db::Db& db, const fs::path& ugc, const db::PubgSelection& selection,
                                     const std::function<Status(db::Conn&)>& store) {
  VT_TRY_ASSIGN(CatalogMark before, db.with([](db::Conn& c) { return catalog_mark(c); }));
  LazyNames names(db);
  VT_TRY_ASSIGN(Plan p, plan_with_names(db, ugc, selection, names));
  if (p.empties_game()) return empty_game_error(p.is_categories);
  bool planned = false;
  VT_TRY(db.with([&](db::Conn& c) -> Status {
    VT_TRY_ASSIGN(CatalogMark now, catalog_mark(c));
    VT_TRY(store(c));
    if (now != before) return {};
    VT_TRY_ASSIGN(db::PubgSelection stored, db::pubg_selection(c));
    planned = plans_alike(stored, selection);
    return {};
  }));
  if (!planned) return align(db, ugc);
  return carry_out(db, ugc, p, names);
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
