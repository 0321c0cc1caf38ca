#include "db/variant_suggestions.hpp"

#include <string>
#include <unordered_map>

#include "db/map_rows.hpp"
#include "naming/file_name.hpp"
#include "naming/signature.hpp"
#include "naming/variant_marker.hpp"

namespace vantrel::db {

namespace {

// Candidates sharing one word key, summarised so that a marker's matches are
// settled without walking them: how many, the only one, whether all carry
// one and the same hash, and the best by rank.
struct Group {
  std::size_t size = 0;
  std::size_t first = 0;  // candidate index
  std::size_t best = 0;
  bool same_hash = false;
  const std::string* hash = nullptr;
};

void join_words_into(const naming::WordSet& words, std::string& k) {
  k.clear();
  for (const auto& w : words) {
    k += w;
    k += '\x1f';
  }
}

// A map that may be the base of a variant.
struct Candidate {
  std::size_t map = 0;  // index into the list
  int score = -1;  // completeness, worked out when a group has to rank it
};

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

void variant_steps(std::vector<MapRecord>& maps, const IdIndex& by_id, const std::unordered_set<int64_t>& dismissed) {
  // Counts: non-trashed variants per base.
  for (const auto& m : maps)
    if (m.status != MapStatus::Trashed && m.variant_of)
      if (auto at = by_id.find(*m.variant_of)) ++maps[*at].variant_count;

  std::vector<Candidate> cands;
  cands.reserve(maps.size());

  // Which candidate is the better base: installed first, then the richer
  // record, then the lower id.
  auto score = [&](Candidate& c) {
    if (c.score < 0) c.score = info_richness(maps[c.map]).score;
    return c.score;
  };
  auto better = [&](std::size_t a, std::size_t b) {
    const MapRecord& x = maps[cands[a].map];
    const MapRecord& y = maps[cands[b].map];
    const bool xi = x.status == MapStatus::Installed, yi = y.status == MapStatus::Installed;
    // The installed flag settles most pairs before a score is worked out.
    if (xi != yi) return xi;
    return naming::richer({score(cands[a]), xi, x.id}, {score(cands[b]), yi, y.id});
  };
  auto id_of = [&](std::size_t ci) { return maps[cands[ci].map].id; };

  // Index: equal base words, and equal base words with one shared side word.
  std::unordered_map<std::string, Group> by_base, by_side;
  by_base.reserve(maps.size());
  by_side.reserve(maps.size() * 2);
  auto add = [&](Group& g, std::size_t ci) {
    const auto& hash = maps[cands[ci].map].file_hash;
    if (g.size == 0) {
      g.first = g.best = ci;
      g.same_hash = hash.has_value();
      g.hash = hash ? &*hash : nullptr;
    } else {
      if (better(ci, g.best)) g.best = ci;
      if (g.same_hash && !(hash && *hash == *g.hash)) g.same_hash = false;
    }
    ++g.size;
  };
  // One key buffer for all insertions and look-ups: a key is copied only
  // when it is new to its index.
  std::string base, key;
  auto side_key = [&](const std::string& w) -> const std::string& {
    key.assign(base).append(1, '\x1e').append(w);
    return key;
  };
  // A candidate's words go into the index at once and are dropped: only the
  // groups are needed afterwards.
  auto index = [&](const naming::NameSignature& sig) {
    if (sig.base_words.empty()) return;
    const std::size_t ci = cands.size() - 1;
    join_words_into(sig.base_words, base);
    add(by_base[base], ci);
    for (const auto& w : sig.side_words) add(by_side[side_key(w)], ci);
  };

  // Markers and base candidates from one parse of each stem. A map without
  // variant label outside the trash has a marker exactly when its stem has a
  // variant part or a variant word among its name or creator words; it is a
  // candidate when it has none (its name words are then the signature words
  // as they are) or its hint was dismissed.
  std::vector<std::optional<naming::VariantMarker>> markers(maps.size());
  for (std::size_t i = 0; i < maps.size(); ++i) {
    const MapRecord& m = maps[i];
    if (m.variant_label || m.status == MapStatus::Trashed) continue;
    const naming::FileNameParts parts = naming::parse_file_name_builtin(m.stem_filename);
    naming::SignatureWords words = naming::signature_words(parts);
    markers[i] = naming::variant_marker(parts, words);
    if (markers[i] && !dismissed.contains(m.id)) continue;
    cands.push_back(Candidate{i});
    index(naming::name_signature(parts, std::move(words)));
  }

  for (std::size_t i = 0; i < maps.size(); ++i) {
    if (!markers[i] || dismissed.count(maps[i].id)) continue;
    const auto& mk = *markers[i];
    std::optional<int64_t> of;
    if (!mk.base_words.empty()) {
      join_words_into(mk.base_words, base);
      std::vector<const Group*> groups;
      if (mk.side_words.empty()) {
        if (auto it = by_base.find(base); it != by_base.end()) groups.push_back(&it->second);
      } else {
        for (const auto& w : mk.side_words)
          if (auto it = by_side.find(side_key(w)); it != by_side.end()) groups.push_back(&it->second);
      }
      if (!groups.empty()) {
        // One distinct match when every group holds the same single candidate.
        bool single = true;
        for (const Group* g : groups)
          if (g->size != 1 || id_of(g->first) != id_of(groups[0]->first)) single = false;
        if (single) {
          of = id_of(groups[0]->first);
        } else {
          bool same = groups[0]->same_hash;
          for (const Group* g : groups)
            if (!same || !g->same_hash || *g->hash != *groups[0]->hash) same = false;
          if (same) {
            std::size_t best = groups[0]->best;
            for (const Group* g : groups)
              if (better(g->best, best)) best = g->best;
            of = id_of(best);
          }
        }
      }
    }
    maps[i].variant_suggestion = VariantSuggestion{of, mk.label, mk.fix};
  }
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
