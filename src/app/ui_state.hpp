#pragma once
// The interface state that a completed restore leaves in the data folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace vantrel::app {

// Reads and deletes "restored-ui.json" in `data_dir`. Nothing when the file
// does not exist. A file that cannot be read (or is not UTF-8) stays and gives
// the Io error; when the deletion fails, the text is dropped and the error
// given, so the state is offered again later rather than lost.
Result<std::optional<std::string>> take_restored_ui_file(const std::filesystem::path& data_dir);

// Keeps only the members of a top-level JSON object named "pugc…"/"vantrel…",
// at most 100 bytes long, with a text value, in byte order of their names,
// written without blanks. Nothing when `text` is not JSON; "{}" when it is
// not an object or nothing qualifies.
std::optional<std::string> sanitize_ui_state(std::string_view text);

}  // namespace vantrel::app
