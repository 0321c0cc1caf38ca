#pragma once
// Name signatures: the words of a file name that say which map it is (base
// words) and who made it (side words), and the comparisons built on them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "naming/file_name.hpp"

namespace vantrel::naming {

// Normalised words, sorted and without duplicates; membership is exact.
using WordSet = std::vector<std::string>;

struct NameSignature {
  WordSet base_words;
  WordSet side_words;
  bool operator==(const NameSignature&) const = default;
};

struct SignatureWords {
  std::vector<std::string> name_words;
  std::vector<std::string> creator_words;
};

NameSignature name_signature(std::string_view file_name);
// The same from parts already parsed with the built-in mode words.
NameSignature name_signature(const FileNameParts& parts);
SignatureWords signature_words(const FileNameParts& parts);
// The same with `words` = signature_words(parts) worked out already (the
// variant marker needs them too).
NameSignature name_signature(const FileNameParts& parts, SignatureWords words);
// The normalised text cut at its spaces.
std::vector<std::string> split_words(std::string_view text);
NameSignature word_sets(const std::vector<std::string>& name_words, const std::vector<std::string>& creator_words);
// The same, moving the base words out of `name_words`.
NameSignature word_sets(std::vector<std::string>&& name_words, const std::vector<std::string>& creator_words);
// word_sets(drop_variant_words(name_words), drop_variant_words(creator_words))
// without copying the lists.
NameSignature word_sets_without_variants(const std::vector<std::string>& name_words,
                                         const std::vector<std::string>& creator_words);
bool sets_equal(const WordSet& a, const WordSet& b);
// Equal non-empty base words and at least one shared side word.
bool same_map_words(const NameSignature& x, const NameSignature& y);

bool is_significant_word(std::string_view word);
bool is_variant_word(std::string_view word);
// Only ASCII digits, or "v" then only ASCII digits.
bool is_version_like_word(std::string_view word);
std::vector<std::string> drop_variant_words(const std::vector<std::string>& words);
// The first character fully upper-cased, the rest unchanged.
std::string capitalize_first(std::string_view word);

// What the completeness score reads of a map record.
struct ScoreFields {
  std::int64_t id = 0;
  bool installed = false;
  std::optional<std::string> creator, version, thumbnail_path, notes, source_url, summary, description;
  std::optional<std::int32_t> rating;
  std::size_t tag_count = 0;
  std::size_t playlist_count = 0;
  std::uint64_t variant_count = 0;
};
struct Completeness {
  int score = 0;  // 0 to 11
  bool installed = false;
  std::int64_t id = 0;
  bool operator==(const Completeness&) const = default;
};
Completeness completeness_score(const ScoreFields& map);
// The better of two records of one map: an installed one, then the higher
// score, then the lower id.
bool richer(const Completeness& a, const Completeness& b);

}  // namespace vantrel::naming
