/*
 * Reads environment variables, copying each value out of getenv's storage; a variable set to
 * nothing gives an empty string.
 */
#include "platform/env.hpp"

#include <cstdlib>

namespace vantrel::platform {

std::optional<std::string> process_env(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

EnvLookup process_env_lookup() { return [](const char* name) { return process_env(name); }; }

}  // namespace vantrel::platform
