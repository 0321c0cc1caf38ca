/*
 * Keeps one set of derived map records per connection in step with the catalog, so that callers
 * don't derive it again for each question. A request goes through refresh, which compares
 * generations and, when they differ, either rebuilds everything or follows just the maps that the
 * taken changes name. The records live in store_, while order_ holds pointers to them in list
 * order and at_ gives each id its position there; the three must be changed together. Following a
 * change takes the old records out of the indexes, puts the new ones in, and lastly recomputes
 * names around those that appeared or vanished.
 */
#include "db/derived_library.hpp"

#include <algorithm>

#include "core/logging.hpp"
#include "db/categories.hpp"
#include "db/list_order.hpp"
#include "db/map_names.hpp"
#include "db/map_rows.hpp"
#include "db/naming_options.hpp"

namespace vantrel::db {

namespace {
constexpr const char* kLogTarget = "quorvik_lib::db";

// Beyond this many touched maps (a scan, a bulk rename) one derivation from
// scratch costs less than following each.
std::size_t follow_limit(std::size_t maps) { return std::max<std::size_t>(256, maps / 8); }
}  // namespace

// The object belongs to the connection's slot and the pointer is borrowed: a later call refreshes
// the same object in place, so records seen through it can change then. The caller holds the
// catalog lock, as reading the generation requires.
Result<const DerivedLibrary*> derived_library(Conn& c) {
  auto& slot = c.derived_slot();
  if (!slot) slot = std::make_unique<DerivedLibrary>();
  VT_TRY(slot->refresh(c));
  return slot.get();
}

Status DerivedLibrary::refresh(Conn& c) {
  // The generation first: reading the data version may note that another
  // program wrote, which the changes taken next then say.
  const uint64_t now = c.generation();
  if (valid_ && now == generation_) return {};
  CatalogChanges changes = c.take_changes();
  valid_ = false;
  // A category change cannot be followed, because update works with the table_ already held and
  // does not read it again.
  const bool afresh = changes.everything || changes.categories;
  log::debug(kLogTarget, "kept library: {} ({} maps changed{}{}{})", afresh ? "derived afresh" : "followed",
             changes.maps.size(), changes.playlists ? ", playlists" : "", changes.versions ? ", versions" : "",
             changes.settings ? ", settings" : "");
  Status s = afresh ? rebuild(c) : update(c, std::move(changes));
  if (!s) return s;
  generation_ = now;
  valid_ = true;
  return {};
}

// Derives first and clears afterwards, so an error from derive_all returns before any member is
// touched. The maps must come in list order, since order_ takes them as they come and place later
// searches it by bisection.
Status DerivedLibrary::rebuild(Conn& c) {
  VT_TRY_ASSIGN(Derivation d, derive_all(c));
  store_.clear();
  free_.clear();
  order_.clear();
  own_modes_.clear();
  variants_.clear();
  own_modes_.reserve(d.maps.size());
  order_.reserve(d.maps.size());
  for (std::size_t i = 0; i < d.maps.size(); ++i) {
    // order_ and free_ keep addresses of records in store_, so adding to store_ must not move the
    // records already there.
    const MapRecord& m = store_.emplace_back(std::move(d.maps[i]));
    order_.push_back(&m);
    own_modes_.emplace(m.id, std::move(d.own_modes[i]));
    if (m.variant_of) variants_[*m.variant_of].push_back(m.id);
  }
  dismissed_ = std::move(d.dismissed);
  table_ = std::move(d.table);
  options_ = d.options;
  stored_ = std::move(d.stored);
  suggestions_ = SuggestionIndex{};
  // The name index and the suggestions are left empty here and filled by the first update that
  // needs them; a catalog that is just read doesn't pay for them.
  names_indexed_ = false;
  level_names_.clear();
  by_level_name_.clear();
  index_positions();
  return {};
}

void DerivedLibrary::index_positions() {
  at_.clear();
  at_.reserve(order_.size());
  for (std::size_t i = 0; i < order_.size(); ++i) at_.emplace(order_[i]->id, i);
  // by_id_ may hold pointers to records that have left, so it has to be sorted anew as well.
  by_id_valid_ = false;
}

// Sorts a copy of order_ on first use and keeps it. Moving a record within order_ leaves the copy
// good, since the pointers and their ids stay the same; just an arrival or a departure invalidates
// it.
const std::vector<const MapRecord*>& DerivedLibrary::by_id() const {
  if (!by_id_valid_) {
    by_id_ = order_;
    std::sort(by_id_.begin(), by_id_.end(), [](const MapRecord* a, const MapRecord* b) { return a->id < b->id; });
    by_id_valid_ = true;
  }
  return by_id_;
}

// Puts the records read again at their places: where a record keeps its
// place in the list order (most edits), it is replaced where it stands, and
// only the records between an old and a new place move. A record whose map
// is gone leaves; a new one goes in at its place.
void DerivedLibrary::place(std::vector<MapRecord> fresh, const std::unordered_set<int64_t>& ids) {
  auto before = [](const MapRecord* a, const MapRecord* b) { return list_order(*a, *b); };
  std::unordered_set<int64_t> present;
  for (const auto& m : fresh) present.insert(m.id);
  bool gone = false;
  for (int64_t id : ids) {
    if (present.contains(id) || !at_.contains(id)) continue;
    MapRecord& old = own(id);
    old = MapRecord{};  // its memory goes now, its slot to the next new map
    // The id stays on the emptied record because the erase_if below still reads it through order_
    // to find the pointers to drop.
    old.id = id;
    free_.push_back(&old);
    gone = true;
  }
  if (gone) {
    std::erase_if(order_, [&](const MapRecord* m) { return ids.contains(m->id) && !present.contains(m->id); });
    index_positions();
  }
  for (auto& m : fresh) {
    auto old = at_.find(m.id);
    if (old == at_.end()) {
      MapRecord* slot;
      if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
        *slot = std::move(m);
      } else {
        slot = &store_.emplace_back(std::move(m));
      }
      auto at = std::lower_bound(order_.begin(), order_.end(), slot, before);
      const std::size_t k = static_cast<std::size_t>(at - order_.begin());
      order_.insert(at, slot);
      // Positions before k are unaffected by the insertion; those from k on have moved by one.
      for (std::size_t i = k; i < order_.size(); ++i) at_[order_[i]->id] = i;
      by_id_valid_ = false;
      continue;
    }
    const std::size_t p = old->second;
    MapRecord& here = *const_cast<MapRecord*>(order_[p]);
    here = std::move(m);
    // Records are replaced one at a time, and each is put right before the next, so apart from
    // this one the list is sorted and comparing with the two neighbours is enough.
    const bool after_left = p == 0 || list_order(*order_[p - 1], here);
    const bool before_right = p + 1 == order_.size() || list_order(here, *order_[p + 1]);
    if (after_left && before_right) continue;
    // The new place among the others; the pointers in between move by one.
    if (!after_left) {
      // Moving left: with A B C D, p = 3 and D now belonging after A, q is 1 and the rotation
      // gives A D B C; positions 1 to 3 are renumbered.
      const auto q = static_cast<std::size_t>(
          std::lower_bound(order_.begin(), order_.begin() + p, order_[p], before) - order_.begin());
      std::rotate(order_.begin() + q, order_.begin() + p, order_.begin() + p + 1);
      for (std::size_t i = q; i <= p; ++i) at_[order_[i]->id] = i;
    } else {
      // Moving right: with A B C D, p = 0 and A now belonging after C, the search from B on stops
      // at D, so q is 3. The rotation gives B C A D: the record lands at q - 1, and positions 0 to
      // 2 are renumbered.
      const auto q = static_cast<std::size_t>(
          std::lower_bound(order_.begin() + p + 1, order_.end(), order_[p], before) - order_.begin());
      std::rotate(order_.begin() + p, order_.begin() + p + 1, order_.begin() + q);
      for (std::size_t i = p; i < q; ++i) at_[order_[i]->id] = i;
    }
  }
}

// Fills the index in both directions, name to maps and map to names, so that update can remove a
// map's entries without searching all names. It appends, so it expects the empty containers that
// rebuild leaves.
void DerivedLibrary::index_names() {
  const auto look = [this](int64_t id) { return find(id); };
  const auto names = level_names_of(order_, table_, options_);
  level_names_.reserve(order_.size());
  for (std::size_t i = 0; i < order_.size(); ++i) {
    const MapRecord& m = *order_[i];
    for (const auto& n : names[i]) by_level_name_[n].push_back(m.id);
    level_names_.emplace(m.id, names[i]);
    suggestions_.put(m, dismissed_.contains(m.id), look);
  }
  names_indexed_ = true;
}

// Spreads from the seeds until no new name turns up. With seed A, map 1 named A and B, map 2 named
// B and C, and map 3 named D, the group is maps 1 and 2. It needs by_level_name_ and at_ to
// describe the new records already. The ids of the group are appended to touched.
void DerivedLibrary::rename_around(const std::vector<std::string>& seeds, std::vector<int64_t>& touched) {
  // The maps whose names meet the seeds at some level, and every map whose
  // names meet theirs in turn: only these can change their names.
  std::unordered_set<std::string> seen_names;
  std::unordered_set<int64_t> group;
  std::vector<std::string> todo(seeds.begin(), seeds.end());
  while (!todo.empty()) {
    std::string name = std::move(todo.back());
    todo.pop_back();
    if (!seen_names.insert(name).second) continue;
    auto it = by_level_name_.find(name);
    if (it == by_level_name_.end()) continue;
    for (int64_t id : it->second) {
      if (!group.insert(id).second) continue;
      for (const auto& n : level_names_[id])
        if (!seen_names.contains(n)) todo.push_back(n);
    }
  }
  std::vector<std::size_t> rows;
  rows.reserve(group.size());
  for (int64_t id : group)
    if (auto it = at_.find(id); it != at_.end()) rows.push_back(it->second);
  std::sort(rows.begin(), rows.end());  // list order decides who keeps a shared name
  std::vector<MapRecord> members;
  members.reserve(rows.size());
  for (std::size_t r : rows) members.push_back(*order_[r]);
  auto names = in_game_names_of(members, {}, table_, options_, stored_);
  for (std::size_t r : rows) {
    MapRecord& m = own(order_[r]->id);
    // A map without an entry in the result keeps the name it has.
    if (auto it = names.find(m.id); it != names.end()) m.pubg_filename = std::move(it->second);
    touched.push_back(m.id);
  }
}

Status DerivedLibrary::update(Conn& c, CatalogChanges changes) {
  if (changes.settings) {
    VT_TRY_ASSIGN(naming::NamingOptions options, get_naming_options(c));
    // Different naming options can alter any map's names, so nothing is followed then; a change to
    // some other setting passes through.
    if (!(options == options_)) return rebuild(c);
  }
  // With 1,000 maps the limit is 256, with 8,000 it is 1,000. Variants pulled in further down are
  // not counted.
  if (changes.maps.size() > follow_limit(order_.size())) return rebuild(c);
  // Must run before any record is replaced: the index has to hold the old names, which become
  // seeds below.
  if (!names_indexed_) index_names();

  std::vector<std::string> seeds;
  if (changes.versions) {
    VT_TRY_ASSIGN(naming::StoredNames now, stored_version_names(c));
    // Names that were added and names that went away both count, since either can change which
    // name a map gets.
    for (const auto& n : now)
      if (!stored_.contains(n)) seeds.push_back(n);
    for (const auto& n : stored_)
      if (!now.contains(n)) seeds.push_back(n);
    stored_ = std::move(now);
  }

  // Read again: the touched maps and their variants, which take a base's
  // category and compare with its current version.
  std::unordered_set<int64_t> ids = changes.maps;
  for (int64_t id : changes.maps)
    if (auto it = variants_.find(id); it != variants_.end()) ids.insert(it->second.begin(), it->second.end());
  const std::vector<int64_t> list(ids.begin(), ids.end());
  std::vector<MapRecord> fresh;
  std::unordered_set<int64_t> fresh_dismissed;
  {
    const naming::CategoryIndex index(table_);
    VT_TRY(read_full_rows(c, index, list, fresh, fresh_dismissed));
  }
  for (auto& m : fresh) VT_TRY(playlists_of(c, m));

  // The old records go, with their entries in the indexes; their names and
  // their bases' counts are what may change around them.
  std::unordered_set<int64_t> bases;
  for (int64_t id : list) {
    const MapRecord* old = find(id);
    if (!old) continue;
    if (old->variant_of) {
      // The old base is noted here and the new one further down, so a variant moved from one base
      // to another has both recounted.
      bases.insert(*old->variant_of);
      if (auto v = variants_.find(*old->variant_of); v != variants_.end()) {
        std::erase(v->second, id);
        if (v->second.empty()) variants_.erase(v);
      }
    }
    if (auto n = level_names_.find(id); n != level_names_.end()) {
      for (const auto& name : n->second) {
        seeds.push_back(name);
        if (auto b = by_level_name_.find(name); b != by_level_name_.end()) {
          std::erase(b->second, id);
          if (b->second.empty()) by_level_name_.erase(b);
        }
      }
      level_names_.erase(n);
    }
    own_modes_.erase(id);
    dismissed_.erase(id);
    suggestions_.remove(id);
  }

  // The new records: own category, then a variant takes its base's.
  for (const auto& m : fresh) {
    // Filled for all new records before any variant inherits, as a base may come after its variant
    // in fresh. It holds the category before inheritance, so a variant of a variant takes its
    // base's own category, not the inherited one.
    own_modes_[m.id] = m.game_mode;
    if (fresh_dismissed.contains(m.id)) dismissed_.insert(m.id);
    if (m.variant_of) {
      variants_[*m.variant_of].push_back(m.id);
      bases.insert(*m.variant_of);
    }
  }
  for (auto& m : fresh) {
    if (m.manual_category() || !m.variant_of) continue;
    if (auto base = own_modes_.find(*m.variant_of); base != own_modes_.end()) {
      m.game_mode = base->second;
      m.detected_category = m.game_mode;
    }
  }
  stems_of(fresh, table_);
  std::vector<const MapRecord*> fresh_views;
  for (const auto& m : fresh) fresh_views.push_back(&m);
  const auto fresh_names = level_names_of(fresh_views, table_, options_);
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    for (const auto& n : fresh_names[i]) {
      by_level_name_[n].push_back(fresh[i].id);
      seeds.push_back(n);
    }
    level_names_[fresh[i].id] = fresh_names[i];
  }
  place(std::move(fresh), ids);

  if (changes.playlists) {
    VT_TRY_ASSIGN(std::vector<PlaylistInfo> playlists, list_playlists(c));
    // Cleared on all records first, because a map that left its last playlist would otherwise keep
    // the old entry. This follows place, so new records are covered too.
    for (const MapRecord* m : order_) {
      MapRecord& r = *const_cast<MapRecord*>(m);
      r.playlist_ids.clear();
      r.favorite = false;
    }
    apply_playlists(playlists, [&](int64_t id) { return at_.contains(id) ? &own(id) : nullptr; });
    suggestions_.touch_all();
  }

  // Counts of the bases whose variants changed.
  for (int64_t id : list) bases.insert(id);
  for (int64_t b : bases) {
    auto at = at_.find(b);
    if (at == at_.end()) continue;
    uint64_t n = 0;
    if (auto v = variants_.find(b); v != variants_.end())
      for (int64_t child : v->second)
        if (const MapRecord* m = find(child); m && m->status != MapStatus::Trashed) ++n;
    own(b).variant_count = n;
    suggestions_.touch(b);
  }

  const auto look = [this](int64_t id) { return find(id); };
  for (int64_t id : list)
    if (const MapRecord* m = find(id)) suggestions_.put(*m, dismissed_.contains(id), look);
  for (auto& [id, s] : suggestions_.suggestions(look)) own(id).variant_suggestion = std::move(s);

  std::vector<int64_t> touched;
  rename_around(seeds, touched);
  for (int64_t id : list) touched.push_back(id);
  // Proposals come last, when names and categories are settled. The list may still name maps that
  // are gone, which are passed over.
  for (int64_t id : touched)
    if (at_.contains(id)) propose(own(id));
  return {};
}

}  // namespace vantrel::db
