#pragma once
// Copying dropped files into the inbox folder. A copy never moves, changes or
// replaces a file: the finished copy takes its name in one rename that fails
// on an existing name, so the inbox never shows a half-copied or empty map.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace vantrel::inbox {

enum class SkipReason { NotAMap, NotFound, Failed, AlreadyThere };
// "notAMap", "notFound", "failed", "alreadyThere".
const char* skip_reason_name(SkipReason reason);

struct Skipped {
  std::string name;
  SkipReason reason = SkipReason::Failed;
  std::optional<std::string> detail;  // only for Failed: the user message
};

struct ImportResult {
  std::vector<std::string> copied;  // the names the files got in the inbox
  std::vector<Skipped> skipped;
};

// A map file (extension "pugc" in any case, the dot not first) or a
// bookmarklet info file ("pugc-info-*.json" in any case).
bool is_importable_name(std::string_view name);

// Whether two regular files hold the same bytes (sizes first, then the
// contents up to the first difference); `b`, a file of the inbox, is never
// read through a link.
Result<bool> same_content(const std::filesystem::path& a, const std::filesystem::path& b);

// Copies each path into `folder` in order, one result element per path.
// Fails only when the folder is no existing directory; whole calls are
// serialised so that two imports never pick names at the same time.
Result<ImportResult> import_into_inbox(const std::filesystem::path& folder,
                                       const std::vector<std::filesystem::path>& paths);

}  // namespace vantrel::inbox
