/*
 * Works out which category a map file name belongs to, against an index built once from the
 * keyword table. The index constructor lower-cases names, normalises keywords and fills two
 * lookups: whole keywords for the text before a " - ", and first words for the search inside a
 * name. Detection cuts the file name down to a base, with and without its number prefix, and tries
 * the hint first: category names, then keywords before the first " - ". If that finds nothing, the
 * keyword search looks at the words before the last " - " and answers when one category is left
 * uncovered. Working buffers are thread-local, so calls on one thread reuse them and each call
 * refills what it reads.
 */
#include "naming/category_hint.hpp"

#include <algorithm>

#include "naming/file_name.hpp"
#include "naming/scan.hpp"
#include "platform/text.hpp"

namespace vantrel::naming {

namespace {

constexpr std::string_view kDash = " - ";

// These words keep their place in by_keyword_, so "2v2 - Arena" can still match through the hint;
// they are skipped in the search inside a name.
bool left_out_of_search(std::string_view normalised) {
  return normalised == "2v2" || normalised == "3v3" || normalised == "4v4" || normalised == "5v5" ||
         normalised == "rush";
}

// Both members are views, so they must not outlive the text of the file name.
struct Bases {
  std::string_view base;
  std::string_view stripped;
};

Bases bases_of(std::string_view file_name) {
  const std::string_view base = strip_copy_counter(scan::trim(strip_pugc_extension(file_name)));
  return {base, strip_number_prefix(base).second};
}

std::string_view before_last_dash(std::string_view s) {
  const std::size_t p = scan::rfind_dash(s);
  return p == std::string_view::npos ? s : s.substr(0, p);
}

// Words of a normalised key (single spaces).
void split_spaces(std::string_view s, std::vector<std::string_view>& out) {
  // The words are views into `s` and go stale as soon as that text changes.
  out.clear();
  std::size_t from = 0;
  while (from < s.size()) {
    std::size_t sp = s.find(' ', from);
    if (sp == std::string_view::npos) sp = s.size();
    if (sp > from) out.push_back(s.substr(from, sp - from));
    from = sp + 1;
  }
}

void split_glued_words_into(std::string_view word, std::string& out) {
  out.clear();
  out.reserve(word.size() + 4);
  std::size_t pos = 0;
  char32_t prev = 0;
  while (pos < word.size()) {
    const std::size_t at = pos;
    const char32_t c = text::decode(word, pos);
    if (at > 0) {
      // Two split points: a capital after a small letter ("DeathRun" → "Death Run"), and a v
      // between a letter and a digit ("Mapv2" → "Map v2"). In "2v2" the v follows a digit, so the
      // team size stays whole. `pos` is already past `c` here, so word[pos] is the character after
      // it.
      bool space = scan::is_ascii_upper(c) && scan::is_ascii_lower(prev);
      if (!space && (c == 'v' || c == 'V') && scan::is_letter(prev) && pos < word.size() &&
          scan::is_ascii_digit(static_cast<unsigned char>(word[pos])))
        space = true;
      if (space) out.push_back(' ');
    }
    if (pos - at == 1)
      out.push_back(word[at]);
    else
      out.append(word.substr(at, pos - at));
    prev = c;
  }
}

// normalize(before_last_dash(split_glued_words(s))). An ASCII text goes in
// one pass with the split points as gaps: a split only ever falls between two
// letters, so it neither makes nor moves a " - ".
void normalize_spread_into(std::string_view s, std::string& spread, std::string& out) {
  // The one-pass loop below looks at single bytes, which is right for ASCII alone; other text
  // takes the decoding route.
  if (!scan::is_ascii(s)) {
    split_glued_words_into(s, spread);
    normalize_into(before_last_dash(spread), out);
    return;
  }
  s = before_last_dash(s);
  out.resize(2 * s.size());  // a gap at most before each character
  char* d = out.data();
  std::size_t n = 0;
  bool gap = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (i > 0) {
      const char prev = s[i - 1];
      if ((scan::is_ascii_upper(c) && scan::is_ascii_lower(prev)) ||
          ((c == 'v' || c == 'V') && scan::is_ascii_letter(prev) && i + 1 < s.size() && scan::is_ascii_digit(s[i + 1])))
        gap = true;
    }
    const char l = scan::ascii_lower(c);
    if (!scan::is_ascii_lower(l) && !scan::is_ascii_digit(l)) {
      gap = true;
      continue;
    }
    // A gap is written just before the next kept character, so leading, trailing and repeated gaps
    // leave no stray space: "HideAndSeek!" gives "hide and seek".
    if (gap && n > 0) d[n++] = ' ';
    gap = false;
    d[n++] = l;
  }
  out.resize(n);
}

}  // namespace

CategoryIndex::CategoryIndex(const KeywordTable& table) {
  entries_.reserve(table.size());
  for (const auto& c : table) {
    Entry e;
    e.name = c.name;
    e.lower_name = text::to_lower(c.name);
    e.name_chars = text::char_count(e.lower_name);
    // From here on lower_name ends in " - ", and code comparing against it must append the same.
    // The characters were counted before this, and the suffix means lower_name[0] exists even for
    // an empty name.
    e.lower_name.append(kDash);  // the prefix key
    max_prefix_bytes_ = std::max(max_prefix_bytes_, e.lower_name.size());
    prefix_first_bytes_.add(static_cast<unsigned char>(e.lower_name[0]));
    e.keywords.reserve(c.keywords.size());
    for (const auto& k : c.keywords) {
      Keyword kw;
      kw.normalised = normalize(k);
      // The outer spaces make a substring search match whole words: " run " occurs in " death run
      // " but not in " deathrun ".
      kw.key = " " + kw.normalised + " ";
      kw.searchable = !kw.normalised.empty() && !left_out_of_search(kw.normalised);
      for (auto w : scan::split_white(kw.normalised)) kw.words.emplace_back(w);
      if (kw.searchable) {
        const std::string& first = kw.words.front();
        // These are the positions the entry and keyword are about to take, so this must run before
        // both push_backs.
        by_first_word_[first].push_back(
            {static_cast<std::uint32_t>(entries_.size()), static_cast<std::uint32_t>(e.keywords.size())});
        const std::size_t bit = word_bit(first);
        first_words_[bit / 64] |= 1ull << (bit % 64);
      }
      auto& owners = by_keyword_[kw.normalised];
      // Entries are handled in ascending order, so a repeat of the same entry can stand only at
      // the back; a keyword listed twice in one category counts as one owner.
      if (owners.empty() || owners.back() != entries_.size()) owners.push_back(static_cast<std::uint32_t>(entries_.size()));
      e.keywords.push_back(std::move(kw));
    }
    entries_.push_back(std::move(e));
  }
}

const std::vector<std::uint32_t>* CategoryIndex::with_keyword(std::string_view normalised) const {
  const auto it = by_keyword_.find(normalised);
  return it == by_keyword_.end() ? nullptr : &it->second;
}

std::vector<std::string> CategoryIndex::aliases(std::string_view name) const {
  std::vector<std::string> out;
  std::string wanted = text::to_lower(name);
  wanted.append(kDash);  // compared with the stored prefix keys
  for (const auto& e : entries_) {
    if (e.lower_name != wanted) continue;
    const std::string norm_name = normalize(e.name);
    out.push_back(norm_name);
    // A team size is dropped unless it is the category's own name: category "2v2" with keywords
    // "2v2" and "3v3" gives "2v2", "2v2".
    for (const auto& k : e.keywords)
      if (!(is_team_size(k.normalised) && k.normalised != norm_name)) out.push_back(k.normalised);
  }
  return out;
}

const std::vector<CategoryIndex::Ref>* CategoryIndex::starting_with(std::string_view word) const {
  // Most words of a name start no keyword; one bit test spares the hashing.
  if (word.empty()) return nullptr;
  const std::size_t bit = word_bit(word);
  // A clear bit proves the word starts no searchable keyword; a set bit may come from another word
  // sharing it, so the map decides.
  if (!(first_words_[bit / 64] & (1ull << (bit % 64)))) return nullptr;
  const auto it = by_first_word_.find(word);
  return it == by_first_word_.end() ? nullptr : &it->second;
}

std::optional<std::string> category_by_name_prefix(std::string_view text_in, const CategoryIndex& index) {
  if (!scan::may_start_lower(text_in, index.prefix_first_bytes())) return std::nullopt;
  thread_local std::string lower;  // kept: the hint asks this for every map
  scan::lower_prefix_into(text_in, index.max_prefix_bytes(), lower);
  const CategoryIndex::Entry* winner = nullptr;
  // The longest matching name wins: with categories "Hide" and "Hide - Pro", the text "Hide - Pro
  // - Map" starts with both keys and goes to the second. Between names equal after lower-casing,
  // >= lets the later entry win.
  for (const auto& e : index.entries())
    if (e.lower_name[0] == lower[0] && lower.starts_with(e.lower_name) &&
        (!winner || e.name_chars >= winner->name_chars))
      winner = &e;
  if (!winner) return std::nullopt;
  return winner->name;
}

std::optional<std::string> category_by_keyword_prefix(std::string_view text_in, const CategoryIndex& index) {
  const std::size_t dash = scan::find_dash(text_in);
  if (dash == std::string_view::npos) return std::nullopt;
  thread_local std::string head;
  normalize_into(text_in.substr(0, dash), head);
  // A head of punctuation alone, as in "!!! - Map", normalises to nothing and must not be looked
  // up, since empty keywords are indexed too.
  if (head.empty()) return std::nullopt;
  // The first category with such a keyword, unless a later one has one too.
  const auto* owners = index.with_keyword(head);
  if (!owners || owners->size() != 1) return std::nullopt;
  return index.entries()[owners->front()].name;
}

std::optional<std::string> category_hint_for(std::string_view file_name, const CategoryIndex& index) {
  if (index.entries().empty()) return std::nullopt;
  const Bases b = bases_of(file_name);
  // Without a number prefix the stripped base is the base: asked once.
  const bool prefixed = b.stripped.size() != b.base.size();
  // Names are tried on both bases before any keyword, so a name match behind a number prefix
  // outranks a keyword match on the full base. The unstripped base goes first, which lets a
  // category name that itself begins with a number match.
  if (auto r = category_by_name_prefix(b.base, index)) return r;
  if (prefixed)
    if (auto r = category_by_name_prefix(b.stripped, index)) return r;
  if (auto r = category_by_keyword_prefix(b.base, index)) return r;
  if (!prefixed) return std::nullopt;
  return category_by_keyword_prefix(b.stripped, index);
}

std::string split_glued_words(std::string_view word) {
  std::string out;
  split_glued_words_into(word, out);
  return out;
}

std::optional<std::string> category_by_keywords(std::string_view file_name, const CategoryIndex& index) {
  if (index.entries().empty()) return std::nullopt;
  const Bases b = bases_of(file_name);
  struct Match {
    std::size_t entry;
    const CategoryIndex::Keyword* kw;
  };
  // Buffers kept per thread: a listing asks this for every map.
  thread_local struct {
    std::string spread, keys[3];
    std::vector<std::string_view> words;
    std::vector<Match> matches;
  } scratch;
  auto& keys = scratch.keys;
  // Tidy names hold single spaces only, so spreading each word is spreading the whole.
  const std::string& tidy = tidy_raw_name_kept(b.stripped);
  // The normalised texts before the last " - "; a name without a number
  // prefix gives the same text twice.
  const bool same_base = b.base.size() == b.stripped.size();
  // The three keys are the name without its number prefix, the name with it, and the tidied name
  // with glued words split.
  normalize_into(before_last_dash(b.stripped), keys[0]);
  if (!same_base) normalize_into(before_last_dash(b.base), keys[1]);
  normalize_spread_into(tidy, scratch.spread, keys[2]);
  // When the bases agree, keys[1] may still hold text from an earlier call, so keys[0] stands in
  // for it.
  const std::string& key1 = same_base ? keys[0] : keys[1];

  // A keyword's key occurs in a key exactly when its words stand there in a row.
  auto& matches = scratch.matches;
  // Matches left from the previous call point into that call's index, which may be gone by now, so
  // they are cleared before anything reads them.
  matches.clear();
  const auto& entries = index.entries();
  auto& words = scratch.words;
  for (std::size_t k = 0; k < 3; ++k) {
    if ((k == 1 && (same_base || keys[1] == keys[0])) || (k == 2 && (keys[2] == keys[0] || keys[2] == key1)))
      continue;
    split_spaces(keys[k], words);
    for (std::size_t i = 0; i < words.size(); ++i) {
      const auto* refs = index.starting_with(words[i]);
      if (!refs) continue;
      for (const auto& ref : *refs) {
        const auto& kw = entries[ref.entry].keywords[ref.keyword];
        // Too few words remain for this keyword; the test also keeps words[i + j] in range below.
        if (kw.words.size() > words.size() - i) continue;
        bool row = true;
        // The lookup already matched word 0, so the comparison starts at 1.
        for (std::size_t j = 1; j < kw.words.size() && row; ++j) row = kw.words[j] == words[i + j];
        if (!row) continue;
        // The same keyword can turn up at several places and in several keys; its address in the
        // index identifies it.
        const bool seen = std::any_of(matches.begin(), matches.end(), [&](const Match& m) { return m.kw == &kw; });
        if (!seen) matches.push_back({ref.entry, &kw});
      }
    }
  }
  if (matches.empty()) return std::nullopt;

  // A match is covered when another category matched a longer keyword containing it as whole
  // words. For "Death Run 3", "run" of one category is covered by "death run" of another, so the
  // second dominates. Equal keywords do not cover each other.
  auto covered = [&](const Match& m) {
    for (const auto& o : matches)
      if (o.entry != m.entry && o.kw->normalised.size() > m.kw->normalised.size() &&
          o.kw->key.find(m.kw->key) != std::string::npos)
        return true;
    return false;
  };
  std::optional<std::size_t> dominant;
  for (std::size_t i = 0; i < matches.size(); ++i) {
    const std::size_t entry = matches[i].entry;
    // Further keywords of the dominant category cannot change the outcome; an uncovered one of a
    // different category makes the name ambiguous and ends with no answer.
    if (dominant == entry) continue;
    if (!covered(matches[i])) {
      if (dominant) return std::nullopt;  // two dominant candidates
      dominant = entry;
    }
  }
  if (!dominant) return std::nullopt;
  return entries[*dominant].name;
}

// The table overloads build a whole index for each call; the answer is a copied name, so it
// outlives that temporary index.
std::optional<std::string> category_hint_for(std::string_view file_name, const KeywordTable& table) {
  return category_hint_for(file_name, CategoryIndex(table));
}

std::optional<std::string> category_by_keywords(std::string_view file_name, const KeywordTable& table) {
  return category_by_keywords(file_name, CategoryIndex(table));
}


std::optional<std::string> detect_category(std::string_view file_name, const CategoryIndex& index) {
  if (auto r = category_hint_for(file_name, index)) return r;
  return category_by_keywords(file_name, index);
}

std::optional<std::string> detect_category(std::string_view file_name, const KeywordTable& table) {
  return detect_category(file_name, CategoryIndex(table));
}

}  // namespace vantrel::naming
