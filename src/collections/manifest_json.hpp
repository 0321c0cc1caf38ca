#pragma once
// The manifest's JSON form, both ways.
//
// Reading goes through the core's strict reader in two passes that build no
// JSON tree: the first refuses nesting deeper than 64 and decides the marker
// and the version (so a newer file is told apart whatever else changed in
// it), then the lengths of the three lists; the second maps the members onto
// the records by the format's rules (unknown members ignored at every level,
// the later of a repeated member counts, null for an optional member means no
// value, an integer has no fraction or exponent and fits its width).
//
// Writing gives the one text the program writes: every member in the
// records' order, an absent value as null, two spaces per level, no line
// feed after the closing brace.
#include <string>
#include <string_view>

#include "collections/manifest.hpp"
#include "platform/basic_result.hpp"

namespace vantrel::collection {

enum class ManifestRefusal {
  NotACollection,  // not JSON, too deep, wrong marker or version, mapping failed
  TooLarge,        // more maps, playlists or categories than the limits allow
  FromNewer,       // formatVersion 2 or more
};
BasicResult<Manifest, ManifestRefusal> parse_manifest_json(std::string_view text, const ReadLimits& limits = kLimits);

// Invalid UTF-8 in a text (a catalog value) is written as U+FFFD.
std::string manifest_text(const Manifest& manifest);

}  // namespace vantrel::collection
