// Category suggestions for the installed maps without a category: a category
// named in the map's name, else the category whose maps most often share a
// word with it.
//
// Comparing every such map with every categorised map would be 25 million
// pairs for a library of 10,000 maps, half of them without a category. An
// index from each significant word to the categorised maps that hold it (in
// library order) gives the same statistics: a map looks only at the maps
// that share one of its words, and the first of them in library order is a
// category's similar name. The similar maps are kept as bits, a word held by
// many maps as a ready bit set: with few distinct words in the library's
// names (the benchmark's libraries draw from 24) a map shares words with a
// good part of the library: counting map by map, this step took 16 ms for
// 10,000 maps; with the bits 8.6 ms, most of it reading the names' words.
#include <algorithm>
#include <array>
#include <bit>
#include <unordered_map>

#include "cleanup/analysis_steps.hpp"
#include "core/ordering.hpp"
#include "naming/file_name.hpp"
#include "naming/signature.hpp"

namespace vantrel::cleanup {

std::vector<std::string> significant_words(std::string_view text) {
  static constexpr std::array<std::string_view, 17> kStopWords = {
      "and", "das",  "der",  "die",  "for",   "map",    "new",     "the",    "und",
      "von", "maps", "mode", "test", "final", "update", "updated", "version"};
  std::vector<std::string> words = naming::split_words(text);
  std::erase_if(words, [](const std::string& w) {
    return w.size() < 3 || std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
           std::find(kStopWords.begin(), kStopWords.end(), w) != kStopWords.end();
  });
  return words;
}

namespace analysis {

bool has_category(const db::MapRecord& m) { return m.game_mode && !m.game_mode->empty(); }

namespace {

// The categorised maps by their words, and what each category counts. Each
// map has a bit position: the maps of one category hold a block of
// positions, in library order within it, so that a category's similar maps
// are the set bits of its block and the first of them is its similar name.
struct WordIndex {
  struct Category {
    std::string_view name;
    uint32_t begin = 0, end = 0;  // its block of positions
    int64_t maps() const { return end - begin; }
  };
  // The positions of the maps holding one word; also as bits when that is
  // the smaller form (more than one map in 32 holds the word).
  struct Posting {
    std::vector<uint32_t> positions;
    std::vector<uint64_t> bits;
  };
  std::vector<Category> categories;          // in order of first appearance
  std::vector<const db::MapRecord*> map_at;  // by position
  std::unordered_map<std::string, Posting> by_word;

  explicit WordIndex(const std::vector<db::MapRecord>& maps) {
    std::unordered_map<std::string_view, uint32_t> slot;
    std::vector<std::pair<uint32_t, const db::MapRecord*>> members;  // (category, map) in library order
    for (const db::MapRecord& m : maps) {
      if (!has_category(m)) continue;
      const auto [it, added] = slot.emplace(*m.game_mode, static_cast<uint32_t>(categories.size()));
      if (added) categories.push_back({*m.game_mode});
      ++categories[it->second].end;
      members.emplace_back(it->second, &m);
    }
    uint32_t at = 0;
    for (Category& c : categories) {
      const uint32_t size = c.end;
      c.begin = c.end = at;
      at += size;
    }
    map_at.resize(members.size());
    for (const auto& [cat, m] : members) {
      const uint32_t pos = categories[cat].end++;
      map_at[pos] = m;
      for (std::string& w : significant_words(m->display_name ? *m->display_name : m->filename)) {
        std::vector<uint32_t>& list = by_word[std::move(w)].positions;
        if (list.empty() || list.back() != pos) list.push_back(pos);
      }
    }
    const std::size_t words = map_at.size() / 64 + 1;
    for (auto& [word, p] : by_word) {
      std::sort(p.positions.begin(), p.positions.end());
      p.positions.erase(std::unique(p.positions.begin(), p.positions.end()), p.positions.end());
      if (p.positions.size() * 32 < map_at.size()) continue;
      p.bits.assign(words, 0);
      for (uint32_t pos : p.positions) p.bits[pos / 64] |= uint64_t{1} << (pos % 64);
    }
  }
};

// Set bits of [begin, end), and the first of them (or `end`).
std::pair<int64_t, uint32_t> bits_in(const std::vector<uint64_t>& bits, uint32_t begin, uint32_t end) {
  int64_t count = 0;
  uint32_t first = end;
  for (uint32_t w = begin / 64; begin < end && w <= (end - 1) / 64; ++w) {
    uint64_t word = bits[w];
    if (w == begin / 64) word &= ~uint64_t{0} << (begin % 64);
    if (w == (end - 1) / 64 && end % 64) word &= ~(~uint64_t{0} << (end % 64));
    if (!word) continue;
    if (first == end) first = w * 64 + static_cast<uint32_t>(std::countr_zero(word));
    count += std::popcount(word);
  }
  return {count, first};
}

// The statistics of one row map, kept across rows so that nothing is
// allocated per row.
class Statistics {
 public:
  explicit Statistics(const WordIndex& index) : index_(index), similar_(index.map_at.size() / 64 + 1) {}

  struct Top {
    const WordIndex::Category* category = nullptr;
    int64_t similar = 0;
    const db::MapRecord* similar_map = nullptr;
    bool certain = false;  // two or more similar maps, and more than any other category
  };

  Top top(const std::vector<std::string>& words) {
    std::fill(similar_.begin(), similar_.end(), 0);
    for (const std::string& w : words) {
      const auto it = index_.by_word.find(w);
      if (it == index_.by_word.end()) continue;
      const WordIndex::Posting& p = it->second;
      if (!p.bits.empty()) {
        for (std::size_t i = 0; i < similar_.size(); ++i) similar_[i] |= p.bits[i];
      } else {
        for (uint32_t pos : p.positions) similar_[pos / 64] |= uint64_t{1} << (pos % 64);
      }
    }
    counts_.clear();
    firsts_.clear();
    for (const WordIndex::Category& c : index_.categories) {
      const auto [count, first] = bits_in(similar_, c.begin, c.end);
      counts_.push_back({count, c.maps(), c.name});
      firsts_.push_back(first);
    }
    order_.resize(counts_.size());
    for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
    ordering::stable_sort(order_,
                          [&](std::size_t a, std::size_t b) { return ordering::game_mode_less(counts_[a], counts_[b]); });
    Top t;
    if (order_.empty()) return t;
    const std::size_t best = order_[0];
    t.category = &index_.categories[best];
    t.similar = counts_[best].sharing;
    if (t.similar > 0) t.similar_map = index_.map_at[firsts_[best]];
    t.certain = t.similar >= 2 && (order_.size() == 1 || counts_[order_[1]].sharing < t.similar);
    return t;
  }

 private:
  const WordIndex& index_;
  std::vector<uint64_t> similar_;  // by position
  std::vector<ordering::GameModeCounts> counts_;
  std::vector<uint32_t> firsts_;
  std::vector<std::size_t> order_;
};

// The category whose name the row name holds as whole words: the earliest,
// then the longer name, then the earlier category.
// `padded` holds each category's normalised name with a space on either
// side ("  " for a name that normalises to nothing).
std::optional<std::string> name_match(std::string_view name, const std::vector<db::Category>& categories,
                                      const std::vector<std::string>& padded_names) {
  const std::string padded = " " + naming::normalize(name) + " ";
  std::optional<std::size_t> best;
  std::size_t best_at = 0;
  for (std::size_t i = 0; i < categories.size(); ++i) {
    const std::string& n = padded_names[i];
    if (n.size() == 2) continue;
    const std::size_t at = padded.find(n);
    if (at == std::string::npos) continue;
    if (!best || at < best_at || (at == best_at && n.size() > padded_names[*best].size())) {
      best = i;
      best_at = at;
    }
  }
  if (!best) return std::nullopt;
  return categories[*best].name;
}

}  // namespace

std::vector<CategoryRow> category_rows(const std::vector<db::MapRecord>& maps, const std::vector<NameRow>& names,
                                       const std::vector<db::Category>& categories) {
  std::unordered_map<int64_t, const NameRow*> name_row;
  for (const NameRow& r : names) name_row.emplace(r.map_id, &r);
  std::vector<std::string> padded_names;
  for (const db::Category& c : categories) padded_names.push_back(" " + naming::normalize(c.name) + " ");
  const WordIndex index(maps);
  Statistics stats(index);

  std::vector<CategoryRow> rows;
  for (const db::MapRecord& m : maps) {
    if (m.status != db::MapStatus::Installed || m.variant_of || has_category(m) || m.manual_category()) continue;
    const auto r = name_row.find(m.id);
    const std::optional<std::string>& shown = r != name_row.end() ? std::optional<std::string>(r->second->display_name)
                                                                  : m.display_name;
    CategoryRow row;
    row.map_id = m.id;
    row.name = shown && !shown->empty() ? std::string(naming::without_number_prefix(*shown)) : m.filename;

    const Statistics::Top top = stats.top(significant_words(row.name));
    const bool suggests = top.category && top.similar >= 1;
    std::optional<std::string> certain;
    if (top.certain) certain = std::string(top.category->name);

    if (auto matched = name_match(row.name, categories, padded_names)) {
      row.suggested = matched;
      row.name_contains = matched;
      if (certain == matched) row.preselected = matched;
    } else if (suggests) {
      row.suggested = std::string(top.category->name);
      const db::MapRecord& other = *top.similar_map;
      row.similar_to = std::string(naming::without_number_prefix(other.display_name ? *other.display_name : other.filename));
      row.preselected = certain;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace analysis
}  // namespace vantrel::cleanup
