/*
 * Returns the version text set at compile time by VANTREL_VERSION.
 */
#include "app/version.hpp"

namespace vantrel {
const char* app_version() { return VANTREL_VERSION; }
}  // namespace vantrel
