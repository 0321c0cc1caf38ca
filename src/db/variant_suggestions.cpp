#include "db/variant_suggestions.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "db/map_rows.hpp"
#include "naming/file_name.hpp"
#include "naming/signature.hpp"
#include "naming/variant_marker.hpp"

namespace vantrel::db {

namespace {

std::string joined(const naming::WordSet& words) {
  std::string k;
  for (const auto& w : words) {
    k += w;
    k += '\x1f';
  }
  return k;
}

std::string side_key(const std::string& base, const std::string& w) { return base + '\x1e' + w; }

}  // namespace

naming::Completeness info_richness(const MapRecord& m) {
  naming::ScoreFields f;
  f.id = m.id;
  f.installed = m.status == MapStatus::Installed;
  f.creator = m.creator;
  f.version = m.version;
  auto copy = [](std::optional<std::string>& to, OptView from) {
    if (from) to.emplace(*from);
  };
  copy(f.thumbnail_path, m.thumbnail_path());
  copy(f.notes, m.notes());
  copy(f.source_url, m.source_url());
  copy(f.summary, m.summary());
  copy(f.description, m.description());
  f.rating = m.rating;
  f.tag_count = m.tags.size();
  f.playlist_count = m.playlist_ids.size();
  f.variant_count = m.variant_count;
  return naming::completeness_score(f);
}

namespace {

// Which candidate is the better base: installed first, then the richer
// record, then the lower id.
bool better(const MapRecord& x, int sx, const MapRecord& y, int sy) {
  const bool xi = x.status == MapStatus::Installed, yi = y.status == MapStatus::Installed;
  // The installed flag settles most pairs before a score is worked out.
  if (xi != yi) return xi;
  return naming::richer({sx, xi, x.id}, {sy, yi, y.id});
}

}  // namespace

void SuggestionIndex::remove(int64_t id) {
  auto it = entries_.find(id);
  if (it == entries_.end()) return;
  for (const auto& k : it->second.keys) {
    auto g = groups_.find(k);
    if (g == groups_.end()) continue;
    std::erase(g->second.members, id);
    g->second.summarised = false;
    if (g->second.members.empty()) groups_.erase(g);
  }
  entries_.erase(it);
  markers_.erase(id);
}

void SuggestionIndex::put(const MapRecord& m, bool dismissed, const Look&) {
  remove(m.id);
  // Markers and base candidates from one parse of each stem. A map without
  // variant label outside the trash has a marker exactly when its stem has a
  // variant part or a variant word among its name or creator words; it is a
  // candidate when it has none (its name words are then the signature words
  // as they are) or its hint was dismissed.
  if (m.variant_label || m.status == MapStatus::Trashed) return;
  const naming::FileNameParts parts = naming::parse_file_name_builtin(m.stem_filename);
  naming::SignatureWords words = naming::signature_words(parts);
  std::optional<naming::VariantMarker> marker = naming::variant_marker(parts, words);
  Entry e;
  if (marker && !dismissed) {
    e.marker = true;
    e.label = marker->label;
    e.fix = marker->fix;
    if (!marker->base_words.empty()) {
      e.marker_base = joined(marker->base_words);
      for (const auto& w : marker->side_words) e.marker_sides.push_back(side_key(e.marker_base, w));
    }
  } else {
    const naming::NameSignature sig = naming::name_signature(parts, std::move(words));
    if (!sig.base_words.empty()) {
      const std::string base = joined(sig.base_words);
      e.keys.push_back(base);
      for (const auto& w : sig.side_words) e.keys.push_back(side_key(base, w));
    }
  }
  for (const auto& k : e.keys) {
    Group& g = groups_[k];
    g.members.push_back(m.id);
    g.summarised = false;
  }
  if (e.marker) markers_.insert(m.id);
  entries_.emplace(m.id, std::move(e));
}

void SuggestionIndex::touch(int64_t id) {
  auto it = entries_.find(id);
  if (it == entries_.end()) return;
  for (const auto& k : it->second.keys)
    if (auto g = groups_.find(k); g != groups_.end()) g->second.summarised = false;
}

void SuggestionIndex::touch_all() {
  for (auto& [k, g] : groups_) g.summarised = false;
}

// How many candidates, the only one, whether all carry one and the same
// hash, and the best by rank: what a marker's match is settled by.
void SuggestionIndex::summarise(Group& g, const Look& look) {
  if (g.summarised) return;
  g.size = 0;
  g.same_hash = false;
  g.hash.reset();
  int best_score = 0;
  const MapRecord* best = nullptr;
  for (int64_t id : g.members) {
    const MapRecord* m = look(id);
    if (!m) continue;
    if (g.size == 0) {
      g.first = id;
      g.same_hash = m->file_hash.has_value();
      g.hash = m->file_hash;
    } else if (g.same_hash && !(m->file_hash && *m->file_hash == *g.hash)) {
      g.same_hash = false;
    }
    const int s = info_richness(*m).score;
    if (!best || better(*m, s, *best, best_score)) {
      best = m;
      best_score = s;
    }
    ++g.size;
  }
  g.best = best ? best->id : 0;
  g.summarised = true;
}

std::vector<std::pair<int64_t, VariantSuggestion>> SuggestionIndex::suggestions(const Look& look) {
  std::vector<std::pair<int64_t, VariantSuggestion>> out;
  std::vector<Group*> groups;
  for (int64_t id : markers_) {
    const Entry& e = entries_.at(id);
    std::optional<int64_t> of;
    if (!e.marker_base.empty()) {
      groups.clear();
      if (e.marker_sides.empty()) {
        if (auto it = groups_.find(e.marker_base); it != groups_.end()) groups.push_back(&it->second);
      } else {
        for (const auto& k : e.marker_sides)
          if (auto it = groups_.find(k); it != groups_.end()) groups.push_back(&it->second);
      }
      for (Group* g : groups) summarise(*g, look);
      std::erase_if(groups, [](const Group* g) { return g->size == 0; });
      if (!groups.empty()) {
        // One distinct match when every group holds the same single candidate.
        bool single = true;
        for (const Group* g : groups)
          if (g->size != 1 || g->first != groups[0]->first) single = false;
        if (single) {
          of = groups[0]->first;
        } else {
          bool same = groups[0]->same_hash;
          for (const Group* g : groups)
            if (!same || !g->same_hash || *g->hash != *groups[0]->hash) same = false;
          if (same) {
            const MapRecord* best = look(groups[0]->best);
            int best_score = info_richness(*best).score;
            for (const Group* g : groups) {
              const MapRecord* m = look(g->best);
              const int s = info_richness(*m).score;
              if (better(*m, s, *best, best_score)) {
                best = m;
                best_score = s;
              }
            }
            of = best->id;
          }
        }
      }
    }
    out.emplace_back(id, VariantSuggestion{of, e.label, e.fix});
  }
  return out;
}

void variant_steps(std::vector<MapRecord>& maps, const IdIndex& by_id, const std::unordered_set<int64_t>& dismissed) {
  // Counts: non-trashed variants per base.
  for (const auto& m : maps)
    if (m.status != MapStatus::Trashed && m.variant_of)
      if (auto at = by_id.find(*m.variant_of)) ++maps[*at].variant_count;
  SuggestionIndex index;
  const SuggestionIndex::Look look = [&](int64_t id) -> const MapRecord* {
    auto at = by_id.find(id);
    return at ? &maps[*at] : nullptr;
  };
  for (const auto& m : maps) index.put(m, dismissed.contains(m.id), look);
  for (auto& [id, s] : index.suggestions(look)) maps[*by_id.find(id)].variant_suggestion = std::move(s);
}

// Whether a map gets a variant suggestion worked out: outside the trash,
// without variant label, with a variant marker in its stem and the hint not
// dismissed. Its candidates are then all other maps.
bool wants_suggestion(const MapRecord& m, const std::unordered_set<int64_t>& dismissed) {
  if (m.variant_label || m.status == MapStatus::Trashed || dismissed.contains(m.id)) return false;
  const naming::FileNameParts parts = naming::parse_file_name_builtin(m.stem_filename);
  return naming::variant_marker(parts, naming::signature_words(parts)).has_value();
}

}  // namespace vantrel::db
