#pragma once
// The variant mark of a file name (a tag, or a word such as "fix" or
// "remix"), and the maps that can serve as the base of a variant.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

#include "naming/signature.hpp"

namespace vantrel::naming {

struct VariantMarker {
  std::string label;
  WordSet base_words;  // without the variant words
  WordSet side_words;
  bool fix = false;
  bool operator==(const VariantMarker&) const = default;
};

std::optional<VariantMarker> variant_marker(std::string_view file_name);
// The same from parts already parsed with the built-in mode words.
std::optional<VariantMarker> variant_marker(const FileNameParts& parts);
// The same with `words` = signature_words(parts) worked out already,
// for a caller that also wants the name signature of the same parts.
std::optional<VariantMarker> variant_marker(const FileNameParts& parts, const SignatureWords& words);


// One map as the base-candidate walk reads it.
struct CandidateSource {
  ScoreFields fields;  // id and installed included
  std::optional<std::string> file_hash;
  std::string stem_file_name;
  bool has_variant_label = false;
  bool trashed = false;
};

struct VariantBaseCandidate {
  std::optional<std::string> file_hash;
  NameSignature signature;
  int score = 0;
  bool installed = false;
  std::int64_t id = 0;
};

// Walks the maps in order and yields, one at a time, those that may be the
// base of a variant: not trashed, no variant label, and either no marker of
// their own or a dismissed hint. `markers` is either empty (worked out here)
// or holds the marker of each map's stem name at the same position.
class VariantBaseCandidates {
 public:
  VariantBaseCandidates(std::span<const CandidateSource> maps,
                        std::span<const std::optional<VariantMarker>> markers,
                        const std::unordered_set<std::int64_t>& dismissed);
  std::optional<VariantBaseCandidate> next();

 private:
  std::span<const CandidateSource> maps_;
  std::span<const std::optional<VariantMarker>> markers_;
  const std::unordered_set<std::int64_t>& dismissed_;
  std::size_t pos_ = 0;
};

inline VariantBaseCandidates variant_base_candidates(std::span<const CandidateSource> maps,
                                                     std::span<const std::optional<VariantMarker>> markers,
                                                     const std::unordered_set<std::int64_t>& dismissed) {
  return VariantBaseCandidates(maps, markers, dismissed);
}

}  // namespace vantrel::naming
