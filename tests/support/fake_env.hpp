#pragma once
// A fake process environment for the folder rules and the logger.
#include <map>
#include <optional>
#include <string>

#include "platform/env.hpp"

namespace vantrel::test {

using EnvMap = std::map<std::string, std::string>;

inline platform::EnvLookup fake_env(EnvMap vars) {
  return [vars = std::move(vars)](const char* name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

}  // namespace vantrel::test
