#pragma once

namespace vantrel {
// The application's version, as the about dialog and `--version` show it.
const char* app_version();
}  // namespace vantrel
