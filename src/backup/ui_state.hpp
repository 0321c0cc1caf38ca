#pragma once
// The interface's view settings as they travel with a backup: one gate
// (`sanitize_ui_state`) for every snapshot text that enters a file, and the
// taking of the restored snapshot at the next start.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace vantrel::backup {

// Keeps only the members of a top-level JSON object named "pugc…"/"vantrel…",
// at most 100 bytes long, with a text value, in byte order of their names,
// written without blanks (a repeated name counts with its last value).
// Nothing when `text` is not JSON; "{}" when it is not an object or nothing
// qualifies. The text is read without building a tree, so its nesting costs
// nothing.
std::optional<std::string> sanitize_ui_state(std::string_view text);

// Reads and deletes "restored-ui.json" in `data_dir`. Nothing when the file
// does not exist. A file that cannot be read (or is not UTF-8) stays and gives
// the Io error; when the deletion fails, the text is dropped and the error
// given, so the state is offered again later rather than lost.
Result<std::optional<std::string>> take_restored_ui_file(const std::filesystem::path& data_dir);

}  // namespace vantrel::backup
