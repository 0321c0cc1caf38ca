/*
 * Turns a file name into two word sets, one for the map and one for its makers, and compares maps
 * by them. A name is parsed into parts, the parts are normalised and cut into words, and sets_of
 * sorts the words into side words first and base words second, since a side word may not also be a
 * base word. The comparisons rely on sets without duplicates. Separately, records of one map are
 * ranked by how much of their data is filled in.
 */
#include "naming/signature.hpp"

#include <algorithm>
#include <array>

#include "naming/scan.hpp"
#include "platform/text.hpp"

namespace vantrel::naming {

namespace {

constexpr std::string_view kStopWords[] = {"an",  "by",  "of",   "on",   "and",   "das",    "der",
                                           "die", "for", "map",  "new",  "the",   "und",    "von",
                                           "maps", "mode", "test", "final", "update", "updated", "version"};
constexpr std::string_view kVariantWords[] = {"fix",    "edit",   "fixed",   "fixes",   "remix",
                                              "edited", "custom", "rebuild", "variant", "variante"};
constexpr auto kStopPacked = scan::pack_all(kStopWords);
constexpr auto kVariantPacked = scan::pack_all(kVariantWords);
// The first bytes of a list's words: most words of a name start none of them.
template <std::size_t N>
constexpr std::array<bool, 256> first_bytes(const std::string_view (&words)[N]) {
  std::array<bool, 256> t{};
  for (auto w : words) t[static_cast<unsigned char>(w[0])] = true;
  return t;
}
constexpr auto kStopFirst = first_bytes(kStopWords);
constexpr auto kVariantFirst = first_bytes(kVariantWords);

// Sorting has to come first: std::unique drops only neighbouring duplicates, and sets_of later
// searches the side words by bisection.
void to_set(WordSet& s) {
  std::sort(s.begin(), s.end());
  s.erase(std::unique(s.begin(), s.end()), s.end());
}

bool blank(const std::optional<std::string>& s) { return !s || scan::trim(*s).empty(); }

}  // namespace

std::vector<std::string> split_words(std::string_view input) {
  std::vector<std::string> out;
  // Reused between calls to save allocations; the words are copied out of it, so the next call
  // can't change them.
  thread_local std::string n;
  normalize_into(input, n);
  if (n.empty()) return out;
  out.reserve(static_cast<std::size_t>(std::count(n.begin(), n.end(), ' ')) + 1);
  std::size_t from = 0;
  while (from < n.size()) {
    std::size_t sp = n.find(' ', from);
    if (sp == std::string::npos) sp = n.size();
    out.emplace_back(n, from, sp - from);
    from = sp + 1;
  }
  return out;
}

namespace {

// The words of `text` without its date groups.
std::vector<std::string> undated_words(std::string_view text) {
  // Without a parenthesis the removal of date groups is skipped and the text is split as it
  // stands.
  if (text.find('(') == std::string_view::npos) return split_words(text);
  return split_words(remove_date_groups(text));
}

}  // namespace

SignatureWords signature_words(const FileNameParts& parts) {
  SignatureWords w;
  // The number prefix goes before the split, or it would stay among the name words. The tag is
  // left out here and joined on by name_signature.
  if (parts.name) w.name_words = undated_words(strip_number_prefix(scan::trim(*parts.name)).second);
  if (parts.creator) w.creator_words = undated_words(*parts.creator);
  return w;
}

bool is_significant_word(std::string_view word) {
  if (word.size() < 2) return false;
  // Two bytes or more starting with an ASCII one are two characters or more.
  if (word.size() < 5 && static_cast<unsigned char>(word[0]) >= 0x80 && text::char_count(word) < 2) return false;
  return !kStopFirst[static_cast<unsigned char>(word[0])] || !scan::in_packed(word, kStopPacked);
}

bool is_variant_word(std::string_view word) {
  // The empty test must stay first, as word[0] is read right after it.
  return !word.empty() && kVariantFirst[static_cast<unsigned char>(word[0])] && scan::in_packed(word, kVariantPacked);
}

bool is_version_like_word(std::string_view word) {
  std::string_view digits = word;
  // Only a lower-case "v" is taken off, which suits normalised words: "v2" and "12" pass, "v"
  // alone and "2a" don't.
  if (!digits.empty() && digits[0] == 'v') digits.remove_prefix(1);
  if (digits.empty()) return false;
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

// The sets from the words; `take` moves a base word out of `name_words`
// instead of copying it.
// `skip_variants` leaves the variant words out as if they were not in the
// lists at all (a "by" then stands next to the word after the skipped ones).
template <bool take, class Words>
NameSignature sets_of(Words& name_words, const std::vector<std::string>& creator_words, bool skip_variants = false) {
  NameSignature sig;
  auto counted = [&](const std::string& w) { return !skip_variants || !is_variant_word(w); };
  for (const auto& w : creator_words)
    if (counted(w) && is_significant_word(w)) sig.side_words.push_back(w);
  const std::string* prev = nullptr;
  // The significant word right after "by" names a maker: "tower by anna" gives side word "anna"
  // and base word "tower". In "tower by fixed anna" the side word is "fixed", but with variants
  // skipped `prev` still points to "by" at "anna", which becomes the side word instead.
  for (const auto& w : name_words) {
    if (!counted(w)) continue;
    if (prev && *prev == "by" && is_significant_word(w)) sig.side_words.push_back(w);
    prev = &w;
  }
  // Must run before `base` is used, whose binary search needs the side words sorted and complete.
  to_set(sig.side_words);
  auto base = [&](const std::string& w) {
    return counted(w) && is_significant_word(w) && !is_version_like_word(w) &&
           !std::binary_search(sig.side_words.begin(), sig.side_words.end(), w);
  };
  if constexpr (take) {
    // The base words are kept in the name words' own list, in place.
    std::size_t kept = 0;
    // `kept` never passes `i`, so a move overwrites only words already tested. The side words are
    // copies and `prev` is no longer read, so emptying the strings here harms neither.
    for (std::size_t i = 0; i < name_words.size(); ++i)
      if (base(name_words[i])) {
        if (kept != i) name_words[kept] = std::move(name_words[i]);
        ++kept;
      }
    name_words.resize(kept);
    sig.base_words = std::move(name_words);
  } else {
    sig.base_words.reserve(name_words.size());
    for (const auto& w : name_words)
      if (base(w)) sig.base_words.push_back(w);
  }
  to_set(sig.base_words);
  return sig;
}

}  // namespace

NameSignature word_sets(const std::vector<std::string>& name_words, const std::vector<std::string>& creator_words) {
  return sets_of<false>(name_words, creator_words);
}

NameSignature word_sets(std::vector<std::string>&& name_words, const std::vector<std::string>& creator_words) {
  return sets_of<true>(name_words, creator_words);
}

NameSignature word_sets_without_variants(const std::vector<std::string>& name_words,
                                         const std::vector<std::string>& creator_words) {
  return sets_of<false>(name_words, creator_words, /*skip_variants=*/true);
}

NameSignature name_signature(std::string_view file_name) { return name_signature(parse_file_name_builtin(file_name)); }

NameSignature name_signature(const FileNameParts& parts) { return name_signature(parts, signature_words(parts)); }

NameSignature name_signature(const FileNameParts& parts, SignatureWords words) {
  // Tag words follow the name words, so a name that ends in "by" makes the first tag word a side
  // word if it is significant.
  if (parts.tag)
    for (auto& t : split_words(*parts.tag)) words.name_words.push_back(std::move(t));
  return word_sets(std::move(words.name_words), words.creator_words);
}

bool sets_equal(const WordSet& a, const WordSet& b) {
  // With equal sizes and no duplicates, finding each word of `a` in `b` is enough. Lists with
  // repeats would break this: "x x" would match "x y".
  if (a.size() != b.size()) return false;
  return std::all_of(a.begin(), a.end(), [&](const std::string& w) { return std::find(b.begin(), b.end(), w) != b.end(); });
}

bool same_map_words(const NameSignature& x, const NameSignature& y) {
  // Two names without base words don't match, even when they share a maker; otherwise all names
  // made up of stop words and numbers would count as one map.
  if (x.base_words.empty() || !sets_equal(x.base_words, y.base_words)) return false;
  for (const auto& w : x.side_words)
    if (std::find(y.side_words.begin(), y.side_words.end(), w) != y.side_words.end()) return true;
  return false;
}

std::vector<std::string> drop_variant_words(const std::vector<std::string>& words) {
  std::vector<std::string> out;
  out.reserve(words.size());
  // Order and repeats are kept, because the "by" rule in sets_of depends on which words are
  // neighbours.
  for (const auto& w : words)
    if (!is_variant_word(w)) out.push_back(w);
  return out;
}

std::string capitalize_first(std::string_view word) {
  if (word.empty()) return {};
  std::size_t pos = 0;
  // `decode` moves `pos` past the whole first character, so a multi-byte letter isn't cut in two.
  const char32_t c = text::decode(word, pos);
  std::string out = text::upper_char(c);
  out.append(text::to_valid_utf8(word.substr(pos)));
  return out;
}

Completeness completeness_score(const ScoreFields& m) {
  int score = 0;
  // Seven texts, the rating and three counts make the maximum of 11. A text of white space alone
  // earns nothing, while a rating earns its point by being present, even if it is 0.
  for (const auto* f : {&m.creator, &m.version, &m.thumbnail_path, &m.notes, &m.source_url, &m.summary, &m.description})
    if (!blank(*f)) ++score;
  if (m.rating) ++score;
  if (m.tag_count > 0) ++score;
  if (m.playlist_count > 0) ++score;
  if (m.variant_count > 0) ++score;
  return {score, m.installed, m.id};
}

bool richer(const Completeness& a, const Completeness& b) {
  // Being installed outweighs the score: an installed record with 2 points beats one with 9 that
  // isn't. Records equal in all three fields give false both ways, as a sort's ordering requires.
  if (a.installed != b.installed) return a.installed;
  if (a.score != b.score) return a.score > b.score;
  return a.id < b.id;
}

}  // namespace vantrel::naming
