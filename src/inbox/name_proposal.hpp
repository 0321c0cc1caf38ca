#pragma once
// The file name a download would get in the UGC folder: its parts as the
// file name reveals them (or as the user typed them) named together with
// every map of the library by the library's own in-game naming, so that the
// proposal follows the naming options and avoids the names that are taken.
#include <filesystem>
#include <optional>
#include <string>

#include "core/result.hpp"
#include "db/db.hpp"

namespace vantrel::inbox {

// What the user typed in the dialog; a blank text counts as none.
struct NameOverride {
  std::optional<std::string> name, creator, category, version;
};

struct NameProposal {
  std::string proposed_filename;
  std::optional<std::string> parsed_mode, parsed_name, parsed_creator, parsed_version;
  std::optional<std::string> detected_category;
};

Result<NameProposal> parse_inbox_filename(db::Db& db, const std::filesystem::path& ugc, const std::string& filename,
                                          const NameOverride& fields);

}  // namespace vantrel::inbox
