#pragma once
// Environment lookups behind one seam, so that tests can give a fake
// environment instead of the process's own.
#include <functional>
#include <optional>
#include <string>

namespace vantrel::platform {

// Raw bytes of a variable, or nothing when unset.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// The process environment.
std::optional<std::string> process_env(const char* name);
EnvLookup process_env_lookup();

}  // namespace vantrel::platform
