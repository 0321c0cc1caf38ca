/*
 * Finds the variant mark in a file name and walks a list of maps for those that can serve as a
 * variant's base. The string and parts overloads each add one step, parsing and then splitting
 * into words, before the last one does the work. The walker applies the same test, or takes
 * markers handed to it, and scores only the maps it yields.
 */
#include "naming/variant_marker.hpp"

#include "naming/scan.hpp"

namespace vantrel::naming {

std::optional<VariantMarker> variant_marker(std::string_view file_name) {
  return variant_marker(parse_file_name_builtin(file_name));
}

std::optional<VariantMarker> variant_marker(const FileNameParts& parts) {
  return variant_marker(parts, signature_words(parts));
}

std::optional<VariantMarker> variant_marker(const FileNameParts& parts, const SignatureWords& words) {

  const std::string* found = nullptr;
  // Name words come before creator words, so the name decides the label when both hold a variant
  // word; a tag overrides either.
  for (const auto* list : {&words.name_words, &words.creator_words}) {
    for (const auto& w : *list)
      if (is_variant_word(w)) {
        found = &w;
        break;
      }
    if (found) break;
  }

  VariantMarker m;
  if (parts.tag) {
    m.label = *parts.tag;
    // Only ASCII letters lower-case to "f", "i" and "x" in this order, so the
    // tag's own bytes tell.
    m.fix = scan::starts_with_ascii_ci(*parts.tag, "fix");
  } else if (found) {
    if (found->starts_with("fix")) {
      m.label = "Fix";
      m.fix = true;
    } else {
      m.label = capitalize_first(*found);
    }
  } else {
    return std::nullopt;
  }
  NameSignature sig =
      word_sets_without_variants(words.name_words, words.creator_words);
  m.base_words = std::move(sig.base_words);
  m.side_words = std::move(sig.side_words);
  return m;
}


// Markers of another length than the maps are dropped, and next() then parses the names itself.
// The maps, markers and dismissed set are not copied, so they must outlive the walker.
VariantBaseCandidates::VariantBaseCandidates(std::span<const CandidateSource> maps,
                                             std::span<const std::optional<VariantMarker>> markers,
                                             const std::unordered_set<std::int64_t>& dismissed)
    : maps_(maps), markers_(markers.size() == maps.size() ? markers : decltype(markers){}), dismissed_(dismissed) {}

std::optional<VariantBaseCandidate> VariantBaseCandidates::next() {
  while (pos_ < maps_.size()) {
    // Advanced before the skips, so the next call resumes behind this map.
    const std::size_t i = pos_++;
    const CandidateSource& m = maps_[i];
    if (m.has_variant_label || m.trashed) continue;
    std::optional<FileNameParts> parts;
    bool has_marker;
    if (markers_.empty()) {
      parts = parse_file_name_builtin(m.stem_file_name);
      has_marker = variant_marker(*parts).has_value();
    } else {
      has_marker = markers_[i].has_value();
    }
    if (has_marker && !dismissed_.contains(m.fields.id)) continue;
    if (!parts) parts = parse_file_name_builtin(m.stem_file_name);
    const Completeness c = completeness_score(m.fields);
    return VariantBaseCandidate{m.file_hash, name_signature(*parts), c.score, c.installed, c.id};
  }
  return std::nullopt;
}

}  // namespace vantrel::naming
