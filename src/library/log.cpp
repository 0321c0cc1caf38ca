#include "library/log.hpp"

#include <cstdio>

namespace vantrel::liblog {

void write(int level, std::string_view target, const std::string& message) {
  // Until the core logger is wired: errors only, as its default filter.
  if (level > Error) return;
  std::fprintf(stderr, "ERROR %.*s: %s\n", static_cast<int>(target.size()), target.data(), message.c_str());
}

}  // namespace vantrel::liblog
